// The stage screen's start-up and exit.
#include "echoboardapp.h"

#include <vellrt/vlstdstreams.h>
#include <Stanzaview/profilelistwnd.h>

#include <Cantica/songconfig.h>

#include <cstdio>

namespace echoboard {

namespace {

const followercore::FollowerIdentity kIdentity{"Echoboard", kExclusionBase, kProgramId, 11};

} // namespace

EchoboardApp::EchoboardApp(util::VLAppConfig& config, const vell::VLString& exclusionBase)
    : FollowerApp(config, kIdentity, followercore::LeaderRules{true, false}, exclusionBase)
{
}

// Following stops first, so that its threads no longer have a window to report to when it is
// destroyed. The main window may be null if start failed early, or exist without a window if its
// init failed.
EchoboardApp::~EchoboardApp()
{
    stopFollowing();
    if (m_main && m_main->hasWindow())
        m_main->destroyWindow();
}

bool EchoboardApp::start(const CommandLine& options, bool configure, bool chooseProfile)
{
    if (configure && !cantica::theAppConfig().init())
        return false;
    // A trace file that can't be opened costs only the trace: the failure goes to stderr and
    // start-up continues.
    if (!options.tracePath.empty() && trace().open(options.tracePath) != VL_STATUS_SUCCESS)
        std::fprintf(stderr, "Echoboard: cannot write %s\n", options.tracePath.c_str());
    prepareFollowing();
    m_main = std::make_unique<MainWnd>(*this);
    // Options are read before the window is made, but the profile is applied only after init has
    // succeeded.
    cantica::SongDisplayProfile* profile = m_main->controller().readOptions(options);
    if (!m_main->init())
        return false;
    SetMainWnd(m_main->widget());
    m_main->controller().setProfile(profile);
    if (chooseProfile) {
        const int chosen = stanzaview::ProfileListWnd::doSelectProfile(m_main.get(), profile);
        m_main->controller().setProfile(chosen);
        // Closed under the chooser: the program ends without following anyone.
        if (hasMainWindowClosed())
            return true;
    }
    // Last, because the window id must belong to a created window and the profile should be
    // settled before messages arrive.
    startFollowing(m_main->windowId());
    return true;
}

int echoboardMain(int argc, char** argv)
{
    // Help is answered before the application object exists, so asking for it needs neither
    // configuration nor a display.
    const CommandLine options = parseCommandLine(argc, argv);
    if (options.help) {
        // Nothing written (its reader gone, or no room) is no success.
        return vell::writeStandardOutput(usageText()) ? 0 : 1;
    }
    EchoboardApp app(cantica::theAppConfig());
    app.setCommandLine(options);
    return followercore::runFollowerProgram(app, argc, argv);
}

} // namespace echoboard
