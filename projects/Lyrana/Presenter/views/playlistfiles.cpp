// The playlist view's file commands: New, Open, Save, Save As, the question before the list
// is dropped, and the autosave file. Open looks again for the sources that were away and tells
// in one message which rows still miss theirs (they are kept, and saved as they are). A save
// that fails is told to the operator and leaves the list marked modified, and the question
// never drops a list whose save failed; an autosave that fails is shown in the title until one
// works again.
#include <Presenter/views/playlistview.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/playlistmodel.h>
#include <Presenter/presenterrules.h>

#include <Trellis/htmlescape.h>

#include <Cantica/cantica.h>
#include <Cantica/unchangedfile.h>

#include <Basalt/vl_status.h>
#include <desktop/wintypes.h>
#include <vellrt/vlfile.h>

#include <algorithm>

namespace presenter {

using vell::VLString;

namespace {

constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
// Rows named in the message; a longer list is counted, so that the box stays on the screen.
constexpr int kMissingRowsNamed = 12;

} // namespace

VLString missingSourcesMessage(const PlaylistModel& playlist)
{
    VLString rows;
    int missing = 0;
    for (int row = 0; row < playlist.count(); ++row) {
        const PlaylistItem& item = *playlist.item(row);
        if (item.missingSource().isEmpty() || !item.awaitedPicture().isEmpty())
            continue;
        if (++missing <= kMissingRowsNamed)
            rows += VLString::format("<br>Row %d: ", row + 1) + htmlEscape(item.missingSourceInMessage()) +
                    (item.missingReason().isEmpty() ? VLString() : VLString(" ") + htmlEscape(item.missingReason()));
    }
    if (missing == 0)
        return VLString();
    if (missing > kMissingRowsNamed)
        rows += VLString::format("<br>and %d more", missing - kMissingRowsNamed);
    const VLString count = missing == 1 ? VLString("One item of the playlist misses its song, passage, picture or file")
                                        : VLString::format("%d items of the playlist miss their song, passage, "
                                                           "picture or file", missing);
    return count + VLString(" (a drive, the song database or a bible may not be there):<p>") + rows.mid(4) +
           VLString("<p>They stay in the playlist and are saved as they are. Once its source is back, a row shows "
                    "it again when it goes live or the playlist is opened again.");
}

std::vector<NoticeRow> missingSourceRows(const PlaylistModel& playlist)
{
    std::vector<NoticeRow> rows;
    for (int row = 0; row < playlist.count(); ++row) {
        const PlaylistItem& item = *playlist.item(row);
        if (item.missingSource().isEmpty() || !item.awaitedPicture().isEmpty())
            continue;
        rows.push_back(NoticeRow{row + 1, item.missingSource() + (item.missingReason().isEmpty()
                                                                      ? VLString()
                                                                      : VLString(" ") + item.missingReason())});
    }
    return rows;
}

VLString PlaylistView::defaultDataFolder()
{
    // Never a folder relative to wherever the program was started.
    return vell::VLFilename::concatPaths(vell::VLFilename::getUserDocumentsDir(), VLString("Lyrana"));
}

VLString PlaylistView::autosavePathIn(const VLString& dataFolder)
{
    return vell::VLFilename::concatPaths(vell::VLFilename::concatPaths(dataFolder, VLString("Presenter")),
                                         VLString("CurrentPlaylist.xml"));
}

VLString PlaylistView::dataFolder() const
{
    return m_dataFolder.isEmpty() ? defaultDataFolder() : m_dataFolder;
}

VLString PlaylistView::autosavePath() const
{
    return autosavePathIn(dataFolder());
}

void PlaylistView::autosave()
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // The autosave file is not the operator's file: the list stays unsaved.
    const vl_status status = m_model.write(autosavePath());
    // Each failure is logged by the save; the title tells the operator while they go on.
    m_autosaveFailure = status == VL_STATUS_SUCCESS ? VLString() : VLString(vl_status_getText(status));
    m_model.setModified(true);
    updateControls();
}

void PlaylistView::loadAutosave()
{
    // At start-up too, the window opens with the rows and their pictures follow.
    m_model.read(autosavePath(), m_app.fileTypes(), m_app.playlistLookup());
    m_app.awaitPictures(m_model.items(), true);
    m_selected = m_leader = -1;
    m_scroll = 0;
    // A restored list was never saved as a playlist file; an empty start has nothing to save.
    m_model.setModified(m_model.count() > 0);
}

bool PlaylistView::writePlaylist(const VLString& path)
{
    return m_model.write(path) == VL_STATUS_SUCCESS;
}

bool PlaylistView::writeOrTell(const VLString& path)
{
    const vl_status status = m_model.write(path);
    if (status != VL_STATUS_SUCCESS) {
        m_model.setModified(true);
        updateControls();
        m_app.askQuestion(VLString("The playlist could not be saved to \"") + htmlEscape(path) + VLString("\": ") +
                              htmlEscape(VLString(vl_status_getText(status))),
                          VLString("Presenter"), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    updateControls();
    return true;
}

bool PlaylistView::save()
{
    if (m_fileName.isEmpty())
        return saveAs();
    // Checked at the write, and again after the question: another program (a Presenter on
    // another computer) may have saved the playlist since.
    for (cantica::SongFileStamp now = cantica::SongFileStamp::of(m_fileName); !cantica::isSameFile(m_fileStamp, now);
         now = cantica::SongFileStamp::of(m_fileName)) {
        const int answer = m_app.askQuestion(
            VLString("The playlist \"") + htmlEscape(m_fileName) +
                VLString("\" was changed or removed by another program since it was opened or saved here.<p>"
                         "Yes: this list replaces it.<br>No: this list is saved under another name, and the "
                         "other version stays.<br>Cancel: nothing is saved."),
            VLString("Presenter"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == kAnswerYes)
            m_fileStamp = now;
        else if (answer == kAnswerNo)
            return saveAs();
        else
            return false;
    }
    if (!writeOrTell(m_fileName))
        return false;
    m_fileStamp = cantica::SongFileStamp::of(m_fileName);
    return true;
}

bool PlaylistView::saveAs()
{
    const VLString path = chooseSavePath ? chooseSavePath(this) : VLString();
    if (path.isEmpty())
        return false;
    if (!writeOrTell(path))
        return false;
    m_fileName = path;
    m_fileStamp = cantica::SongFileStamp::of(path);
    updateControls();
    return true;
}

bool PlaylistView::confirmDiscard(bool withCancel)
{
    if (!m_model.modified())
        return true;
    VLString text = cantica::theBaseApp.loadString(VLString("prompts"), VLString("SongSetNotSaved"), VLString());
    if (text.isEmpty())
        text = VLString("The playlist has not been saved. Do you want to save it now?");
    const int answer =
        m_app.askQuestion(text, VLString("Presenter"), (withCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
    if (answer == kAnswerYes)
        return save(); // a list whose save failed or was cancelled is kept
    return answer == kAnswerNo;
}

void PlaylistView::newPlaylist()
{
    if (!confirmDiscard(true))
        return;
    clearSelection();
    m_fileName = VLString();
    m_fileStamp = cantica::SongFileStamp();
    m_model.clear();
    m_app.awaitPictures({}, true);
    m_leader = -1;
    m_scroll = 0;
    vell::VLFile::remove(vell::VLFilename::concatPaths(dataFolder(), VLString("playlist.txt")));
    updateControls();
    repaint();
}

void PlaylistView::open()
{
    if (!confirmDiscard(true))
        return;
    const VLString path = chooseOpenPath ? chooseOpenPath(this) : VLString();
    if (path.isEmpty())
        return;
    clearSelection();
    readPlaylist(path);
}

bool PlaylistView::findMissingSources(bool songs, bool passages)
{
    // The song database and the bibles are otherwise read only at start-up.
    if (songs || passages)
        m_app.findSourcesAgain(songs, passages);
    // Pictures found are prepared beside the work, as at Open.
    if (m_model.findMissingSources(m_app.fileTypes(), m_app.playlistLookup()) == 0)
        return false;
    m_app.awaitPictures(m_model.items(), false);
    return true;
}

bool PlaylistView::readPlaylist(const VLString& path)
{
    // Taken before the reading: a file changed while it is read is no longer the one read.
    const cantica::SongFileStamp stamp = cantica::SongFileStamp::of(path);
    // The rows are there at once; their pictures are prepared beside the work.
    const PlaylistReadResult result = m_model.read(path, m_app.fileTypes(), m_app.playlistLookup());
    m_app.awaitPictures(m_model.items(), true);
    // The read has just looked for the pictures and files; the song database or bibles read at
    // start-up may have come back since (a drive mounted late, a folder put back).
    const auto misses = [this](MissingSource kind) {
        return std::any_of(m_model.items().begin(), m_model.items().end(),
                           [kind](const PlaylistItemRef& item) { return item->missingKind() == kind; });
    };
    if (result.status == VL_STATUS_SUCCESS && (misses(MissingSource::Song) || misses(MissingSource::Passage)))
        findMissingSources(misses(MissingSource::Song), misses(MissingSource::Passage));
    m_selected = m_leader = -1;
    m_scroll = 0;
    // A file that could not be read is not taken as the list's file, so that Save never
    // writes over it (the reader kept a backup of what it read).
    const bool read = result.status == VL_STATUS_SUCCESS;
    m_fileName = read ? path : VLString();
    m_fileStamp = read ? stamp : cantica::SongFileStamp();
    autosave();
    m_model.setModified(!read);
    updateControls();
    if (m_model.count() > 0)
        select(0, GoLive::No);
    repaint();
    // Once for the whole playlist, never a message per row.
    const VLString missing = missingSourcesMessage(m_model);
    if (!missing.isEmpty())
        m_app.askQuestion(missing, VLString("Presenter"), MB_OK | MB_ICONWARNING);
    return read;
}

} // namespace presenter
