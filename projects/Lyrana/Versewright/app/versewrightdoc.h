/* VersewrightDoc: one song file being edited. It loads any form the song model reads, saves
 * the three forms the editor writes, and keeps the rules that protect the user's work: a
 * failed save says why and stays modified, a save that would drop content asks first, a song
 * read from a form the editor cannot write is never saved in place, and in exclusive mode the
 * document saves in place and tells the program when it closes.
 *
 * No edit overwrites another: while a file is open, the document holds the editor's lock beside
 * it (Cantica's SongEditLock; a file another editor has open is opened with a word saying who has
 * it, and one that cannot be locked with a word too, and editing goes on; a stale lock is taken
 * over with a line on standard error). A save in place first
 * checks that the file is still the one opened or last saved here (its size, time to the
 * nanosecond and identity): one changed since asks whether to keep both (this edit becomes a
 * new song named after its title, in the song database's "New Songs" folder for a song of its
 * "Song Files" folder, else beside the file; the other version stays), show the other version,
 * replace it, or save nothing; one removed since asks whether to save it back. Replace writes
 * over the version the user was asked about only: a file saved again by another program while
 * the question was open, or before the write, is asked about again. Window thread. */
#ifndef VERSEWRIGHT_APP_VERSEWRIGHTDOC_H
#define VERSEWRIGHT_APP_VERSEWRIGHTDOC_H

#include <Versewright/app/songfileprompts.h>
#include <Versewright/controllers/editcontroller.h>

#include <Cantica/songdbfileentry.h>
#include <Cantica/songeditlock.h>
#include <Trellis/document/mdidocument.h>

#include <functional>
#include <optional>

namespace versewright {

// The editor writes forms 1 (".song"), 2 (".txt") and 3 (".sng"); others it only reads.
bool isWritableForm(int fileType);
// The Save As path: a known song extension is replaced by the form's, any other ending (none,
// or a dot inside the name) keeps its text and gets the form's extension appended.
QString saveAsPath(const QString& chosen, int fileType);

class VersewrightDoc : public trellis::CVellDoc {
public:
    explicit VersewrightDoc(bool exclusive);

    EditorDocument& editor() noexcept { return m_editor; }
    bool exclusive() const noexcept { return m_exclusive; }
    // True once the document wrote its file (the exclusive caller's answer).
    bool savedOnce() const noexcept { return m_savedOnce; }

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    void OnCloseDocument() override;
    bool IsModified() const override { return m_editor.modified; }
    void SetModifiedFlag(bool modified) override { m_editor.modified = modified; }

    // Save: in place in exclusive mode or for a ".song"; Save As for the other forms, and for
    // a form the editor cannot write in every mode.
    bool DoFileSave() override;
    // Save As: the dialog with the three forms; outside exclusive mode only, except for a song
    // whose form the editor cannot write.
    bool DoSaveAs() override;
    // Reloads the song from the reload path when one is set (nothing sets it: Refresh only
    // lays out again).
    void reload();

    // Called when the document's window closed in exclusive mode.
    std::function<void()> onExclusiveClose;
    // The questions about the file itself (replaceable; the defaults are message boxes).
    SongFilePrompts filePrompts = SongFilePrompts::interactive();
    // The editor's lock on the file (held() false when another editor has it or it could not
    // be locked).
    const cantica::SongEditLock& lock() const noexcept { return m_lock; }

private:
    enum class DiskCheck { save, keepBoth, cancel };
    // Whether the file at the document's path is still the one opened or saved here, and when
    // not, what the user wants done (a Replace is agreed for the version asked about only).
    DiskCheck checkFileOnDisk();
    // Whether the file at path is still the one opened or saved here, or the one the user agreed
    // to write over (or, removed, to save back).
    bool isFileAsAgreed(const QString& path) const;
    // Saves this edit as a new song beside the other version (see the header comment).
    bool keepBothVersions();
    // Takes the lock of path (giving up the one held) and tells the user when another editor has
    // it open or it could not be locked.
    void lockFile(const QString& path);
    // The file at path is the one this document holds now.
    void tookFile(const QString& path);

    EditorDocument m_editor;
    bool m_exclusive;
    bool m_savedOnce = false;
    QString m_reloadPath;
    cantica::SongEditLock m_lock;
    cantica::SongFileStamp m_diskStamp; // the file as opened or last saved here; unknown: none
    // During a save: the other version the user chose to replace (not identified: a removed file
    // to be saved back).
    std::optional<cantica::SongFileStamp> m_agreedStamp;
    // Set by a save whose last check found the file changed again and the user chose Keep both.
    bool m_keepBothInstead = false;
    QString m_lockedPath;
};

} // namespace versewright

#endif
