// SongListView: the rows of the song database and the commands on them.
#include "songlistview.h"

#include <QWidget>

#include <Cantica/songdatabase.h>
#include <Cantica/songdbfileentry.h>
#include <Cantica/songdbtextentry.h>
#include <Cantica/songeditlock.h>
#include <Cantica/ui/songprograms.h>
#include <Hearth/appconfig.h>
#include <Trellis/htmlescape.h>
#include <Trellis/htmlmessagebox.h>
#include <vellrt/vlfile.h>

using cantica::SongDBFileEntry;
using cantica::SongDBTextEntry;
using cantica::theBaseApp;
using cantica::theSongDB;
using vell::VLString;

SongListView::SongListView(ListDisplayConfig& config, const util::VLAppConfig* appConfig)
    : ChildView(config, appConfig, true), m_format(std::make_shared<SongEntryFormat>())
{
    m_messageBox = [](const VLString& text, UINT style) { return HtmlMessageBox(text, style, 0, 10.0); };
    if (appConfig)
        setTimePattern(appConfig->getDateFormat(util::VLAppConfig::FormatConverted) + VLString(" ")
                       + appConfig->getTimeFormat(util::VLAppConfig::FormatConverted));
    else
        setTimePattern(VLString("%Y-%m-%d %H:%M"));
    theBaseApp.setSongProgramLauncher(
        [this](const VLString& program, const vell::VLStringArray& arguments, bool wait) {
            return launch(program, arguments, wait);
        });
}

SongListView::~SongListView()
{
    theBaseApp.setSongProgramLauncher({});
    clearRows();
}

void SongListView::setTimePattern(const VLString& pattern)
{
    // Rows share the format: a new one for rows made from now on.
    auto format = std::make_shared<SongEntryFormat>();
    format->timePattern = pattern;
    m_format = std::move(format);
}

bool SongListView::launch(const VLString& program, const vell::VLStringArray& arguments, bool wait)
{
    m_lastProgram = program;
    // While the editor runs the list takes no input: its rows may be about to change.
    QWidget* window = wait && widget() ? widget()->window() : nullptr;
    if (window)
        window->setEnabled(false);
    m_lastStarted = m_launcher ? m_launcher(program, arguments, wait)
                               : cantica::launchSongProgram(program, arguments, wait);
    if (window)
        window->setEnabled(true);
    return m_lastStarted;
}

void SongListView::reportNotStarted(const char* what)
{
    m_messageBox(VLString("<b>The ") + VLString(what) + VLString(" could not be started.</b><p>")
                     + htmlEscape(m_lastProgram),
                 MB_OK | MB_ICONEXCLAMATION);
}

template <class Texts>
std::vector<std::unique_ptr<ListRow>> SongListView::rowsOf(Texts texts) const
{
    std::vector<std::unique_ptr<ListRow>> rows;
    const SongEntry* previous = nullptr;
    while (texts.hasNext()) {
        const SongDBTextEntry* text = texts.next();
        if (!text)
            continue;
        if (previous && previous->fileEntry() == text->fileEntry() && previous->text() == text->text())
            continue;
        auto row = std::make_unique<SongEntry>(*text, m_format);
        previous = row.get();
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::unique_ptr<ListRow>> SongListView::makeRows()
{
    return rowsOf(theSongDB.entries());
}

bool SongListView::handleCommand(int id)
{
    switch (id) {
    case ID_SONG_EDIT:
        onSongEdit();
        return true;
    case ID_SONG_REMOVE:
        onSongRemove();
        return true;
    case ID_SONG_VIEW:
        onSongView();
        return true;
    case ID_SONG_CREATE:
        onSongCreate();
        return true;
    case ID_IMPORT_FILES:
        onImportFiles();
        return true;
    case ID_IMPORT_FOLDER:
        onImportFolder();
        return true;
    case ID_SONG_PROPERTIES:
        return true; // no properties sheet: nothing happens
    default:
        return false;
    }
}

SongDBFileEntry* SongListView::selectedSong() const
{
    const auto* row = static_cast<const SongEntry*>(state().selectedRow());
    return row ? row->fileEntry() : nullptr;
}

void SongListView::showChangedRows()
{
    applyFilterAndSort();
    state().select(-1);
    if (hasWindow())
        invalidate();
}

void SongListView::onSongEdit()
{
    SongDBFileEntry* song = selectedSong();
    if (!song)
        return;
    m_lastStarted = true;
    if (!theBaseApp.editSong(song)) {
        if (!m_lastStarted)
            reportNotStarted("song editor");
        return;
    }
    // The reload deleted the song's old texts: its rows are found by the song, never through
    // them.
    state().removeRowsIf([song](const ListRow& row) { return static_cast<const SongEntry&>(row).fileEntry() == song; });
    state().appendRows(rowsOf(song->iterator()));
    applyFilterAndSort();
    measureColumns();
    state().select(-1);
    if (hasWindow())
        invalidate();
}

void SongListView::onSongRemove()
{
    SongDBFileEntry* song = selectedSong();
    if (!song)
        return;
    // An editor would write a removed song back, or lose its words.
    if (const VLString refusal = cantica::SongEditLock::refusalToRemove(song->path()); !refusal.isEmpty()) {
        m_messageBox(htmlEscape(refusal), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_messageBox(VLString("Delete the selected song from the database?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The rows go before the entry they read.
    const VLString filename = song->filename();
    const VLString path = song->path();
    state().removeRowsIf([song](const ListRow& row) { return static_cast<const SongEntry&>(row).fileEntry() == song; });
    const vl_status status = theSongDB.removeEntry(song, cantica::IndexWrite::now);
    if (theSongDB.findEntryByFilename(filename)) {
        // The song file could not be deleted, so the song stays, and so do its rows (new rows,
        // so they are measured before they are drawn).
        state().appendRows(rowsOf(song->iterator()));
        measureColumns();
        showChangedRows();
        m_messageBox(VLString("<b>The song file could not be deleted.</b><p>") + htmlEscape(path)
                         + VLString("<br>") + htmlEscape(VLString(vl_status_getText(status))),
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    showChangedRows();
    if (status != VL_STATUS_SUCCESS)
        m_messageBox(VLString("<b>The song database index could not be saved.</b><p>")
                         + htmlEscape(theSongDB.indexPath()) + VLString("<br>")
                         + htmlEscape(VLString(vl_status_getText(status))),
                     MB_OK | MB_ICONEXCLAMATION);
}

void SongListView::onSongView()
{
    SongDBFileEntry* song = selectedSong();
    if (!song)
        return;
    if (!theBaseApp.viewSong(song))
        reportNotStarted("song viewer");
}

void SongListView::onSongCreate()
{
    // The new song's file lies in the database's New Songs folder: a song the editor saves after
    // this program has ended is taken in by the next open of the database.
    const VLString path = theSongDB.makeNewSongFile();
    if (path.isEmpty()) {
        m_messageBox(VLString("<b>No file could be made for the new song.</b><p>") + htmlEscape(theSongDB.newSongsDir()),
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_lastStarted = true;
    const bool changed = theBaseApp.editSong(path);
    if (!m_lastStarted)
        reportNotStarted("song editor");
    // The program is ending while the editor has the song open: the file is the editor's.
    if (cantica::SongDatabase::isNewSongOpenInEditor(path))
        return;
    if (changed && vell::VLFileInfo::isFile(path)) {
        importCreatedSong(path);
        return;
    }
    // Nothing of the user's is in the file: the empty song that was made for the editor.
    if (vell::VLFileInfo::isFile(path))
        vell::VLFile::remove(path);
}

void SongListView::importCreatedSong(const VLString& path)
{
    // Claimed as every program takes a new song in, so that another program opening the
    // database now does not import it as well. A song that is not taken in (refused, the disk
    // full) goes back to its file; one another program claimed first is that program's.
    if (!theSongDB.takeInNewSong(path, cantica::IndexWrite::now) && vell::VLFileInfo::isFile(path)) {
        // The song exists nowhere else: keep the file and say where it is.
        m_messageBox(VLString("<b>The new song could not be added to the song database.</b><p>It was kept in "
                              "the file<br>")
                         + htmlEscape(path),
                     MB_OK | MB_ICONEXCLAMATION);
    }
    reloadList();
}

void SongListView::onImportFiles()
{
    theSongDB.selectAndImportFiles();
    reloadList();
}

void SongListView::onImportFolder()
{
    theSongDB.selectAndImportFolder();
    reloadList();
}

void SongListView::reloadList()
{
    rebuildRows();
    state().clearFilter();
    state().select(-1);
    state().scrollTo(0);
    measureColumns();
    if (hasWindow())
        invalidate();
}
