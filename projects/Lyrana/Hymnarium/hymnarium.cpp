// Hymnarium: the song database program's start, frame and end.
#include "hymnarium.h"

#include <vellrt/vlstdstreams.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QMenu>

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>
#include <Cantica/songdatabase.h>
#include <Cantica/ui/windowservices.h>
#include <Hearth/appinfo.h>
#include <Panekit/panekit.h>

#include "songlistview.h"

using cantica::theAppConfig;
using vell::VLString;

// The menus only tie texts to command numbers; onFrameCommand acts on them. The rows' context menu
// uses the numbers of the Song menu, so both ways lead to the same handling.
HymnariumFrame::HymnariumFrame(SongListView& view) : MainFrame(view, "Hymnarium")
{
    addMenu("&File", {{"&Import Song Files", ID_IMPORT_FILES}, {"Import &Folder", ID_IMPORT_FOLDER}, {"", 0},
                      {"E&xit", ID_APP_EXIT}});
    addMenu("&Song", {{"&Create", ID_SONG_CREATE, "Ins"}, {"&View", ID_SONG_VIEW, "Return"},
                      {"&Edit", ID_SONG_EDIT, "Ctrl+E"}, {"&Remove", ID_SONG_REMOVE, "Del"}, {"", 0},
                      {"&Properties", ID_SONG_PROPERTIES}});
    addMenu("&Help", {{"&About Hymnarium...", ID_APP_ABOUT}});
    view.setContextMenu(makePopupMenu("&Song", {{"&Create", ID_SONG_CREATE}, {"", 0}, {"&View", ID_SONG_VIEW},
                                                {"&Edit", ID_SONG_EDIT}, {"&Remove", ID_SONG_REMOVE}, {"", 0},
                                                {"&Properties", ID_SONG_PROPERTIES}}));
}

// Only About is handled here. Every other number must be passed on to MainFrame, or its menu entry
// would do nothing.
void HymnariumFrame::onFrameCommand(int id)
{
    if (id == ID_APP_ABOUT) {
        cantica::theBaseApp.dlgAbout(nullptr, this);
        return;
    }
    MainFrame::onFrameCommand(id);
}

// Runs before createApplication has made the Qt application, so no widget may be created here; the
// view and the frame wait for InitInstance.
Hymnarium::Hymnarium()
    : CVellApp(&theAppConfig(), true), m_displayConfig("DisplayConfig/Hymnarium", 3, true)
{
    thePanekit.init();
    theAppConfig().setProductInfo(util::VLAppInfo(cantica::SongConfig::kProductId, 0, "Orvanta Lyrana", 1, 0, 38, 151));
    theAppConfig().setProgramInfo(util::VLAppInfo(cantica::SongConfig::kProductId, 0, "Hymnarium", 1, 0, 2, 0));
    m_displayConfig.load(theAppConfig());
}

Hymnarium::~Hymnarium()
{
    // The frame was built on the view, and the view on the display configuration, so they go in
    // that order. After ExitInstance both are already empty and the resets do nothing.
    m_frame.reset();
    m_view.reset();
    m_displayConfig.save(theAppConfig());
}

bool Hymnarium::InitInstance()
{
    // The configuration is started only if the base start-up succeeded. A failure of either
    // returns before the database is opened or a window made.
    if (!CVellApp::InitInstance() || !theAppConfig().init())
        return false;
    cantica::installWindowServices();
    // Must come before rebuildRows, which fills the list from the database.
    cantica::theSongDB.open();
    m_view = std::make_unique<SongListView>(m_displayConfig, &theAppConfig());
    m_view->rebuildRows();
    m_frame = std::make_unique<HymnariumFrame>(*m_view);
    SetMainWnd(m_frame.get());
    m_frame->show();
    return true;
}

// Undoes InitInstance backwards: the windows that show the songs are gone before the database
// closes, and the window services go after it.
int Hymnarium::ExitInstance()
{
    m_frame.reset();
    m_view.reset();
    cantica::theSongDB.close();
    cantica::removeWindowServices();
    return CVellApp::ExitInstance();
}

int hymnariumMain(int argc, char** argv)
{
    // The help is answered before the application object exists, so it needs no display, and the
    // option may stand anywhere among the arguments.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // Nothing written (its reader gone, or no room) is no success.
            return vell::writeStandardOutput(
                       "Usage: Hymnarium [--help]\n\nLists every title, first line and index text of the song "
                       "database; type to filter the list, click a column header to sort it. Songs are edited "
                       "in Versewright and viewed in Lyricglass; new songs, song files and folders are added "
                       "from the menus.\n")
                       ? 0
                       : 1;
        }
    }
    // The suite's windows live on X11; a -platform option or the environment still wins.
    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    // Comes after the platform default is set, since Qt reads that variable when its application
    // is created.
    Hymnarium app;
    app.createApplication(argc, argv);
    // On this way out the destructor of app still runs, so the list appearance is written back
    // even though no window was shown.
    if (!app.InitInstance()) {
        std::fputs("Hymnarium: the program could not start.\n", stderr);
        return 1;
    }
    return app.Run();
}
