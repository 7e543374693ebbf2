/* VersewrightDoc: one song file being edited. It loads any form the song model reads, saves
 * the three forms the editor writes, and keeps the rules that protect the user's work: a
 * failed save says why and stays modified, a save that would drop content asks first, a song
 * read from a form the editor cannot write is never saved in place, and in exclusive mode the
 * document saves in place and tells the program when it closes. Window thread. */
#ifndef VERSEWRIGHT_APP_VERSEWRIGHTDOC_H
#define VERSEWRIGHT_APP_VERSEWRIGHTDOC_H

#include <Versewright/controllers/editcontroller.h>

#include <Trellis/document/mdidocument.h>

#include <functional>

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

private:
    EditorDocument m_editor;
    bool m_exclusive;
    bool m_savedOnce = false;
    QString m_reloadPath;
};

} // namespace versewright

#endif
