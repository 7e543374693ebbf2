/* SongDoc: the document of one song file, for the viewing program and the printable song
 * views: the song, its path, the form it is saved in (the song file types: 1 ".song", 2 ".txt",
 * 3 ".sng"; 0 until a file is opened or saved) and whether it changed since.
 *
 * Nothing is lost through it: a file that does not read as a song does not open (a notice says
 * so and the document stays as it was, so no later save writes an empty song over that file);
 * a save that fails is reported and the document stays modified with its old path. The Save
 * action handed to setSaveAction is enabled exactly while the document is modified.
 *
 * Window thread only. */
#ifndef CANTICA_UI_SONGDOC_H
#define CANTICA_UI_SONGDOC_H

#include <Cantica/song.h>

#include <vellrt/vlstring.h>

#include <QAction>
#include <QPointer>
#include <QWidget>

namespace cantica {

class SongDoc {
public:
    // An empty song, no path, file type 0, not modified.
    SongDoc();
    virtual ~SongDoc();
    SongDoc(const SongDoc&) = delete;
    SongDoc& operator=(const SongDoc&) = delete;

    // Starts over with an empty song, no path and file type 0, not modified. True.
    virtual bool OnNewDocument();
    // Reads the song file. On success the song, path and file type (the form it was read as)
    // are the file's and the document is not modified. False, with a notice and the document
    // unchanged, when the file does not read as a song.
    virtual bool OnOpenDocument(const vell::VLString& path);
    // Writes the song to path in the document's form (type 0 becomes 1). On success path is the
    // document's path and it is no longer modified. False, with a notice, when writing failed:
    // the old file stays whole, and the document keeps its path and stays modified.
    virtual bool OnSaveDocument(const vell::VLString& path);
    // A ".song" document with a path is written in place; any other asks for a path first.
    // Whether the document was written.
    bool OnFileSave();
    // The save dialog starting with the document's name; the chosen filter sets the form and
    // the extension. False when cancelled or when writing failed.
    bool OnFileSaveAs();
    // Enables action exactly while the document is modified.
    void OnUpdateFileSave(QAction* action) const;
    // The Save action to keep up to date from now on (not owned; may go away first).
    void setSaveAction(QAction* action);
    // The parent of the dialogs and notices the document shows.
    void setWindow(QWidget* window) { m_window = window; }

    // Reads the song again from its file (after another program changed it); the document is
    // then not modified. False, with the document unchanged, when there is no file, or when it
    // no longer reads as a song (a notice says so).
    bool reload();

    bool IsModified() const noexcept { return m_modified; }
    void SetModifiedFlag(bool modified = true);
    // The document's file; empty for a new document.
    const vell::VLString& GetPathName() const noexcept { return m_path; }
    int fileType() const noexcept { return m_fileType; }

    Song& song() noexcept { return m_song; }
    // The song shown (the song display views ask for it so).
    const Song* getSong() const noexcept { return &m_song; }

private:
    // Replaces the song with the file's; false, the song unchanged, when it does not read.
    bool readSong(const vell::VLString& path, bool reportFailure);

    Song m_song;
    vell::VLString m_path;
    int m_fileType = 0;
    bool m_modified = false;
    QPointer<QAction> m_saveAction;
    QPointer<QWidget> m_window;
};

} // namespace cantica

#endif
