// The words follower's start-up, command line and exit.
#include <vellrt/vlstdstreams.h>
#include <Stagemirror/stagemirrorapp.h>

#include <Cantica/songconfig.h>
#include <Cantica/songdisplayprofile.h>

#include <cstdio>

namespace stagemirror {

using vell::VLString;

namespace {

// Starts the program, ties the main window to the follower base class and takes both down again.
// stagemirrorMain parses the command line and, unless it ends there, creates the application and
// lets InitInstance call start. start opens the trace, prepares following, makes the window and
// only then begins to follow, since the listener needs the window's id. On the way out following
// ends before the window is destroyed.
const followercore::FollowerIdentity kIdentity{"Stagemirror", kExclusionBase, kProgramId, 3};

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    return followercore::parseFollowerCommandLine(argc, argv);
}

const char* usageText()
{
    return "Usage: Stagemirror [--trace-state FILE] [--help]\n\n"
           "The words follower: follows the leader found on the local network and shows its song\n"
           "list beside the song as the audience sees it; can save every song it receives as a\n"
           "song file (right button menu: Auto-Save Songs, Options).\n\n"
           "  --trace-state FILE  write one line per leader message with the resulting state\n"
           "  --help              show this text\n";
}

StagemirrorApp::StagemirrorApp(util::VLAppConfig& config, const VLString& exclusionBase)
    // Stagemirror follows the first leader it finds; it keeps no preference.
    : FollowerApp(config, kIdentity, followercore::LeaderRules{false, false}, exclusionBase)
{
}

StagemirrorApp::~StagemirrorApp()
{
    // The window receives the listener's messages, so following has to end while it still exists.
    stopFollowing();
    if (m_main && m_main->hasWindow())
        m_main->destroyWindow();
}

bool StagemirrorApp::start(const CommandLine& options, bool configure)
{
    if (configure && !cantica::theAppConfig().init())
        return false;
    // A trace that cannot be opened is reported, but the program starts without it.
    if (!options.tracePath.empty() && trace().open(options.tracePath) != VL_STATUS_SUCCESS)
        std::fprintf(stderr, "Stagemirror: cannot write %s\n", options.tracePath.c_str());
    // MainWnd's constructor relies on this having run.
    prepareFollowing();
    m_main = std::make_unique<MainWnd>(*this);
    m_main->controller().readOptions();
    if (!m_main->init())
        return false;
    SetMainWnd(m_main->widget());
    startFollowing(m_main->windowId());
    int index = cantica::SongDisplayProfile::getProfileIndex(VLString("Stagemirror"), 0);
    // A negative index means no usable result, so the first profile is taken.
    if (index < 0)
        index = 0;
    m_main->controller().setProfile(cantica::SongDisplayProfile::getProfile(index));
    return true;
}

int StagemirrorApp::ExitInstance()
{
    const int result = FollowerApp::ExitInstance();
    // m_main is still null when start failed before creating the window.
    if (m_main)
        m_main->controller().exit();
    return result;
}

int stagemirrorMain(int argc, char** argv)
{
    const CommandLine options = parseCommandLine(argc, argv);
    // Asked before the error check, so help wins when both are set. Exit codes are 0 for help
    // written, 1 for a failed write or start, and 2 for a wrong command line.
    if (options.help) {
        // Nothing written (its reader gone, or no room) is no success.
        return vell::writeStandardOutput(usageText()) ? 0 : 1;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "Stagemirror: %s\n%s", options.error.c_str(), usageText());
        return 2;
    }
    followercore::preferX11();
    StagemirrorApp app(cantica::theAppConfig());
    app.createApplication(argc, argv);
    app.setCommandLine(options);
    if (!app.InitInstance()) {
        // Run is not reached after a failed start, so the clean-up is called here.
        app.ExitInstance();
        return 1;
    }
    return app.Run();
}

} // namespace stagemirror
