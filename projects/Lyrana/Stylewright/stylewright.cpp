// Stylewright: the display profile program's start, frame and end.
#include "stylewright.h"

#include <vellrt/vlstdstreams.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QMenu>

#include <Cantica/songconfig.h>
#include <Hearth/appinfo.h>
#include <Panekit/panekit.h>
#include <Trellis/htmlmessagebox.h>

#include "profileview.h"

using cantica::theAppConfig;
using vell::VLString;

// Brings the program up in stages and takes it down in reverse. stylewrightMain constructs the
// application object, which loads the list appearance, then creates the Qt application, and enters
// Run only if InitInstance has built the view and the frame around it. Menu choices reach the
// frame as command ids; it answers About itself and passes the rest to MainFrame.
StylewrightFrame::StylewrightFrame(ProfileView& view) : MainFrame(view, "Stylewright")
{
    addMenu("&File", {{"E&xit", ID_APP_EXIT}});
    addMenu("&Profile", {{"&Add", ID_PROFILE_ADD, "Ins"}, {"&Edit", ID_PROFILE_EDIT, "Return"},
                         {"&Remove", ID_PROFILE_REMOVE, "Del"}});
    addMenu("&Help", {{"&About this program...", ID_APP_ABOUT}});
    view.setContextMenu(makePopupMenu("&Song", {{"&Add", ID_PROFILE_ADD}, {"&Edit", ID_PROFILE_EDIT},
                                                {"&Remove", ID_PROFILE_REMOVE}}));
}

void StylewrightFrame::onFrameCommand(int id)
{
    if (id == ID_APP_ABOUT) {
        HtmlMessageBox(VLString("<b>Stylewright</b> 1.0.2<p>Display profiles of Orvanta Lyrana 1.0.38.151: how songs "
                                "look on screens, on paper and on the projectors."),
                       MB_OK | MB_ICONINFORMATION, 0, 10.0);
        return;
    }
    MainFrame::onFrameCommand(id);
}

Stylewright::Stylewright()
    : CVellApp(&theAppConfig(), true), m_displayConfig("Stylewright/DisplayConfig", 1, false)
{
    thePanekit.init();
    theAppConfig().setProductInfo(util::VLAppInfo(cantica::SongConfig::kProductId, 0, "Orvanta Lyrana", 1, 0, 38, 151));
    theAppConfig().setProgramInfo(util::VLAppInfo(cantica::SongConfig::kProductId, 0, "Stylewright", 1, 0, 2, 0));
    m_displayConfig.load(theAppConfig());
}

Stylewright::~Stylewright()
{
    // The frame was built on a reference to the view, so it goes first. Resetting both here, not
    // leaving them to member destruction, ends them before the appearance is saved.
    m_frame.reset();
    m_view.reset();
    m_displayConfig.save(theAppConfig());
}

bool Stylewright::InitInstance()
{
    // On failure neither view nor frame exists; the destructor's resets then do nothing, but it
    // still saves the appearance.
    if (!CVellApp::InitInstance() || !theAppConfig().init())
        return false;
    m_view = std::make_unique<ProfileView>(m_displayConfig, &theAppConfig(), theAppConfig().getUserProfileDir());
    m_view->rebuildRows();
    m_frame = std::make_unique<StylewrightFrame>(*m_view);
    SetMainWnd(m_frame.get());
    m_frame->show();
    return true;
}

int stylewrightMain(int argc, char** argv)
{
    // Help is answered before any application object exists, so it needs no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // Nothing written (its reader gone, or no room) is no success.
            return vell::writeStandardOutput(
                       "Usage: Stylewright [--help]\n\nLists the display profiles of the suite (how songs look on "
                       "screens, on paper and on the projectors) and adds, edits and removes them.\n")
                       ? 0
                       : 1;
        }
    }
    // The suite's windows live on X11; a -platform option or the environment still wins.
    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    // A local object, so its destructor also runs on the early return below.
    Stylewright app;
    app.createApplication(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.Run();
}
