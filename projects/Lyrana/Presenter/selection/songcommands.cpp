// The song selection view's database commands: create, import, edit and remove a song. The
// editor runs as its own process while the window thread goes on; the view stays disabled until
// the editor has ended, and an editor still running when the view goes runs on.
#include <Presenter/selection/songselectionview.h>

#include <Presenter/ipresenter.h>

#include <Cantica/songdatabase.h>
#include <Cantica/songeditlock.h>
#include <Cantica/ui/filedialogs.h>
#include <Cantica/ui/songprograms.h>

#include <Trellis/htmlescape.h>
#include <Trellis/qtext.h>
#include <desktop/wintypes.h>

#include <QFile>

using vell::VLString;

namespace presenter {

void SongSelectionView::refreshAfterImport()
{
    reload();
    deselect();
}

void SongSelectionView::createSong()
{
    // The new song's file lies in the database's New Songs folder: a song saved after the
    // Presenter has ended is taken in by the next open of the database.
    const VLString path = cantica::theSongDB.makeNewSongFile();
    if (path.isEmpty())
        return;
    auto done = [this, path](bool saved) {
        m_editing = false;
        setEnabled(true);
        // A song left unsaved imports nothing and its file goes; a saved one's file goes once
        // imported (a refused song's words stay in it).
        if (saved)
            cantica::theSongDB.takeInNewSong(path, cantica::IndexWrite::now);
        else
            QFile::remove(trellis::toQString(path));
        m_pendingFile = VLString();
        refreshAfterImport();
    };
    if (!cantica::startSongEditor(path, this, done, m_editor)) {
        QFile::remove(trellis::toQString(path));
        return;
    }
    m_pendingFile = path;
    m_editing = true;
    setEnabled(false);
}

void SongSelectionView::importSongs()
{
    // The file dialog, the progress and the questions open over the operator's window, not
    // centred on a desktop that spans the projector screens.
    const cantica::ImportDialogOwner owner(window());
    if (cantica::theSongDB.selectAndImportFiles() > 0)
        refreshAfterImport();
}

void SongSelectionView::editSelected()
{
    SelectionItem* item = m_list.shownAt(m_selected);
    if (!item || !item->fileEntry())
        return;
    // The entry is found again by its file name when the editor ends: the pointer is not kept
    // across the wait.
    const VLString filename = item->fileEntry()->filename();
    auto done = [this, filename](bool saved) {
        m_editing = false;
        setEnabled(true);
        cantica::SongDBFileEntry* file = cantica::theSongDB.findEntryByFilename(filename);
        if (saved && file) {
            // The entry's texts are made anew: the items of the old ones go first.
            m_list.removeSong(file);
            cantica::theSongDB.reload(file);
            m_list.replaceSong(file);
        }
        deselect();
    };
    if (!cantica::startSongEditor(item->fileEntry()->path(), this, done, m_editor))
        return;
    m_editing = true;
    setEnabled(false);
}

void SongSelectionView::removeSelected()
{
    SelectionItem* item = m_list.shownAt(m_selected);
    if (!item || !item->fileEntry())
        return;
    cantica::SongDBFileEntry* file = item->fileEntry();
    // An editor would write a removed song back, or lose its words.
    if (const VLString refusal = cantica::SongEditLock::refusalToRemove(file->path()); !refusal.isEmpty()) {
        app().askQuestion(htmlEscape(refusal), VLString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (app().askQuestion(VLString("Delete the selected song from the database?"), VLString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The items go before the entry; playlist items, the preview and the live copy hold the song
    // by shared reference and keep it.
    const VLString filename = file->filename();
    const VLString path = file->path();
    m_list.removeSong(file);
    const vl_status status = cantica::theSongDB.removeEntry(file, cantica::IndexWrite::now);
    if (cantica::theSongDB.findEntryByFilename(filename)) {
        // The song file could not be deleted, so the song stays, and so do its items.
        m_list.replaceSong(file);
        app().askQuestion(VLString("The song file could not be deleted:<br>") + htmlEscape(path) + VLString("<br>")
                              + htmlEscape(VLString(vl_status_getText(status))),
                          VLString(), MB_OK | MB_ICONEXCLAMATION);
    }
    deselect();
}

} // namespace presenter
