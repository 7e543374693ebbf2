// The musicians' screen's start-up, command line and exit.
#include "cuetakerapp.h"

#include <vellrt/vlstdstreams.h>
#include <Cantica/songconfig.h>
#include <Hearth/appconfig.h>
#include <Panekit/pkmessages.h>

#include <QApplication>

#include <cstdio>

namespace cuetaker {

using vell::VLString;

namespace {

// Takes the program from its command line to a running main window and back down. cuetakerMain
// answers help and bad options itself, and otherwise stores the options in a CuetakerApp and runs
// it; InitInstance passes them to start. There the window has to be built before the status, the
// following and the profile, because each of these reaches into its panes or needs its id.
const followercore::FollowerIdentity kIdentity{"Cuetaker", kExclusionBase, kProgramId, 9};

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    return followercore::parseFollowerCommandLine(argc, argv);
}

const char* usageText()
{
    return "Usage: Cuetaker [--trace-state FILE] [--help]\n\n"
           "The musicians' screen: follows the leader found on the local network and shows its\n"
           "songs with chords, a local capo and transpose, and a metronome.\n\n"
           "  --trace-state FILE  write one line per leader message with the resulting state\n"
           "  --help              show this text\n";
}

CuetakerApp::CuetakerApp(util::VLAppConfig& config, const VLString& exclusionBase)
    : FollowerApp(config, kIdentity, followercore::LeaderRules{true, true}, exclusionBase)
{
}

CuetakerApp::~CuetakerApp()
{
    // startFollowing was given this window's id, so following ends before the window goes. m_main
    // is still null when start gave up early.
    stopFollowing();
    if (m_main && m_main->hasWindow())
        m_main->destroyWindow();
}

bool CuetakerApp::InitInstance()
{
    return start(m_options);
}

bool CuetakerApp::start(const CommandLine& options, bool configure)
{
    if (configure && !cantica::theAppConfig().init())
        return false;
    // A trace file that cannot be opened is reported, and the start goes on without it.
    if (!options.tracePath.empty() && trace().open(options.tracePath) != VL_STATUS_SUCCESS)
        std::fprintf(stderr, "Cuetaker: cannot write %s\n", options.tracePath.c_str());
    prepareFollowing();
    m_main = std::make_unique<MainWnd>(*this);
    // Read before init, which shows the update mode on the control bar; the profile index waits
    // until the song window exists.
    const int profileIndex = m_main->controller().readOptions();
    if (!m_main->init())
        return false;
    SetMainWnd(m_main->widget());
    leaders().setChangedHandler([this] {
        if (m_main)
            m_main->controller().leadersChanged(leaders().count());
    });
    m_main->setStatus(waitingStatus(), true);
    startFollowing(m_main->windowId());
    m_main->controller().setProfile(profileIndex);
    return true;
}

int CuetakerApp::ExitInstance()
{
    return FollowerApp::ExitInstance();
}

int cuetakerMain(int argc, char** argv)
{
    const CommandLine options = parseCommandLine(argc, argv);
    if (options.help) {
        // Nothing written (its reader gone, or no room) is no success.
        return vell::writeStandardOutput(usageText()) ? 0 : 1;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "Cuetaker: %s\n%s", options.error.c_str(), usageText());
        return 2;
    }
    CuetakerApp app(cantica::theAppConfig());
    // InitInstance starts from m_options, so they are stored before the run.
    app.setCommandLine(options);
    return followercore::runFollowerProgram(app, argc, argv);
}

} // namespace cuetaker
