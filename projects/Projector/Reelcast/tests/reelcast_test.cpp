// The application against stand-in projectors on loopback: Projectors found through their
// registry entries, a Projector started (a stand-in script beside the test program) with the
// exact arguments and reached by retried connecting on the port its entry names, never a
// program from the current folder, and a lost connection that the next press repairs; the
// started Projector, and only that one, asked to shut down when the remote ends, and ended by
// it when it does not end by itself.
#include "reelcasttesting.h"

#include <Reelcast/commandline.h>

#include <Panekit/pkimagebutton.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace reelcast;
using reeltest::mediaCalls;
using reeltest::PublishedEntry;
using vell::VLString;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A "Projector" script in folder that writes its arguments to "Projector.args" and then runs
// body.
void writeProjectorScript(const std::string& folder, const std::string& body)
{
    const std::string path = folder + "/Projector";
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n" << body << "\n";
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

// Ends a process this test started (by its own pid) and reaps it.
void endProcess(int64_t pid)
{
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGTERM);
    int status = 0;
    ::waitpid(pid_t(pid), &status, 0);
}

class ReelcastApp : public reeltest::ReelcastTest {
protected:
    void SetUp() override
    {
        ReelcastTest::SetUp();
        m_programDir = vell::VLFilename::getProgramDir().toUtf8();
        removeScript();
    }
    void TearDown() override { removeScript(); }
    void removeScript()
    {
        for (const char* name : {"/Projector", "/Projector.args"})
            QFile::remove(QString::fromStdString(m_programDir + name));
    }
    std::string m_programDir;
};

} // namespace

TEST_F(ReelcastApp, TwoRegistryEntriesGiveTwoRecordsAndTheButtonsActOnTheFirst)
{
    StubProjector first;
    StubProjector second;
    m_entries.push_back(std::make_unique<PublishedEntry>(m_base, first.port()));
    m_entries.push_back(std::make_unique<PublishedEntry>(m_base, second.port()));
    auto app = startApp();
    ASSERT_EQ(app->records().size(), 2u);
    EXPECT_EQ(app->records()[0]->port(), first.port());
    EXPECT_EQ(app->records()[1]->port(), second.port());
    EXPECT_TRUE(app->records()[0]->isConnected());
    EXPECT_TRUE(app->records()[1]->isConnected());
    EXPECT_EQ(app->startedPid(), 0) << "nothing is started while Projectors run";
    EXPECT_EQ(app->currentProjector(), app->records()[0].get());

    app->onPlayerCommand(ID_PLAY);
    EXPECT_EQ(mediaCalls(first), (std::vector<std::string>{"play"}));
    EXPECT_TRUE(mediaCalls(second).empty());
}

TEST_F(ReelcastApp, WithoutAProjectorOneIsStartedBesideTheProgramAndReachedOnItsInstancePort)
{
    // The stand-in publishes its entry at once but listens only a second later, as a starting
    // Projector does: one attempt straight after the start would find nobody. Its port is held
    // until the remote starts it.
    desktop::testing::ReservedPorts reserved(1);
    const uint16_t port = reserved.first();
    ASSERT_NE(port, 0);
    writeProjectorScript(m_programDir, "exec \"" REELCAST_STANDIN "\" \"" + m_base.toUtf8() + "\" "
                                           + std::to_string(port) + " 1000");
    reelcast::ReelcastOptions generous = options();
    generous.startWindowMs = 30000; // the stand-in may be slow to start on a loaded machine
    auto app = std::make_unique<Reelcast>(theAppConfig(), generous);
    reserved.release();
    ASSERT_TRUE(app->InitInstance());
    const int64_t pid = app->startedPid();
    ASSERT_GT(pid, 0);
    const std::string arguments = readAll(m_programDir + "/Projector.args");
    EXPECT_EQ(arguments.rfind("--close-on-disconnect\n--no-advertise\n--rect\n", 0), 0u) << arguments;
    EXPECT_EQ(arguments.find("--port"), std::string::npos) << "no fixed port: the Projector takes its instance's";
    ASSERT_EQ(app->records().size(), 1u);
    EXPECT_EQ(app->records()[0]->port(), port) << "the port of the started process's entry";
    EXPECT_TRUE(app->records()[0]->isConnected());
    endProcess(pid);
}

// The started Projector goes with the remote: asked to shut down at exit, not left to end
// by itself a grace after its last client went. Projectors found running stay.
TEST_F(ReelcastApp, TheStartedProjectorIsAskedToShutDownAtExitAndAFoundOneIsNot)
{
    // The started process publishes the stand-in command server's port (and never listens on it
    // itself within the test): Reelcast reaches the server as the Projector it started.
    StubProjector started;
    writeProjectorScript(m_programDir, "exec \"" REELCAST_STANDIN "\" \"" + m_base.toUtf8() + "\" "
                                           + std::to_string(started.port()) + " 120000");
    reelcast::ReelcastOptions generous = options();
    generous.startWindowMs = 30000; // the stand-in may be slow to start on a loaded machine
    generous.endWaitMs = 200;       // the stand-in never takes the shutdown itself
    auto app = std::make_unique<Reelcast>(theAppConfig(), generous);
    ASSERT_TRUE(app->InitInstance());
    const int64_t pid = app->startedPid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(app->records()[0]->isConnected());
    app.reset();
    EXPECT_TRUE(started.shutdownRequested());
    EXPECT_FALSE(vell::VLProcess::isRunning(pid_t(pid))) << "one that stays after the shutdown is ended";

    StubProjector found;
    m_entries.push_back(std::make_unique<PublishedEntry>(m_base, found.port()));
    auto other = startApp();
    ASSERT_TRUE(other->currentProjector() && other->currentProjector()->isConnected());
    other.reset();
    EXPECT_FALSE(found.shutdownRequested());
}

// A started Projector that takes neither the shutdown nor SIGTERM (hung in its exit) is killed,
// and collected: the remote ends, and leaves neither the process nor a zombie of it.
TEST_F(ReelcastApp, AStartedProjectorThatIgnoresSigtermIsKilledAndCollected)
{
    // The script ignores SIGTERM, and the stand-in it becomes keeps ignoring it; its registry
    // entry, which Reelcast reaches it by, is published only once it runs.
    StubProjector started;
    writeProjectorScript(m_programDir, "trap '' TERM\nexec \"" REELCAST_STANDIN "\" \"" + m_base.toUtf8() + "\" "
                                           + std::to_string(started.port()) + " 120000");
    reelcast::ReelcastOptions quick = options();
    quick.startWindowMs = 30000; // the stand-in may be slow to start on a loaded machine
    quick.endWaitMs = 200;
    quick.terminateWaitMs = 200;
    auto app = std::make_unique<Reelcast>(theAppConfig(), quick);
    ASSERT_TRUE(app->InitInstance());
    const pid_t pid = pid_t(app->startedPid());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(app->records()[0]->isConnected()) << "the stand-in never ran";
    app.reset();
    EXPECT_TRUE(started.shutdownRequested());
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    const int waitError = errno;
    EXPECT_EQ(reaped, -1) << (reaped == 0 ? "the started Projector was left uncollected, running or ending"
                                          : "it was left a zombie");
    EXPECT_EQ(waitError, ECHILD);
    if (reaped == 0) {
        ::kill(pid, SIGKILL); // it takes no SIGTERM
        ::waitpid(pid, &status, 0);
    }
}

// A Projector still starting when the remote ends (slow on a loaded machine, or the remote ended
// by a signal at once) was never reached, so nothing could ask it to shut down, and it has no
// client to lose: the remote ends it all the same.
TEST_F(ReelcastApp, AStartedProjectorNeverReachedEndsWithTheRemote)
{
    // The stand-in's entry names a port where nothing listened a moment ago; it would listen
    // there only after the test.
    const uint16_t port = desktop::testing::ReservedPorts(1).first();
    writeProjectorScript(m_programDir, "exec \"" REELCAST_STANDIN "\" \"" + m_base.toUtf8() + "\" "
                                           + std::to_string(port) + " 120000");
    reelcast::ReelcastOptions hasty = options();
    hasty.startWindowMs = 200;
    auto app = std::make_unique<Reelcast>(theAppConfig(), hasty);
    ASSERT_TRUE(app->InitInstance());
    const int64_t pid = app->startedPid();
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(app->records()[0]->isConnected());
    app.reset();
    const bool ended = !vell::VLProcess::isRunning(pid_t(pid));
    EXPECT_TRUE(ended) << "the started Projector outlived the remote";
    if (!ended)
        endProcess(pid);
}

TEST_F(ReelcastApp, AProjectorInTheCurrentFolderIsNeverStarted)
{
    QTemporaryDir elsewhere;
    const std::string folder = elsewhere.path().toStdString();
    writeProjectorScript(folder, "exit 0");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    auto app = startApp();
    QDir::setCurrent(previous);

    EXPECT_EQ(app->startedPid(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/Projector.args")));
    // The record is made all the same; unconnected, its commands do nothing, but the buttons
    // still follow the table.
    ASSERT_EQ(app->records().size(), 1u);
    EXPECT_FALSE(app->records()[0]->isConnected());
    app->onPlayerCommand(ID_PLAY);
    EXPECT_EQ(app->currentProjector()->player.playState, STATE_NOTHING_OPENED);
    PKImageButton* play = app->mainWnd()->button(ID_PLAY);
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->isEnabled());
    EXPECT_EQ(MainWnd::stateLine(*app->currentProjector()), VLString("Not connected"));
}

TEST_F(ReelcastApp, ALostConnectionIsShownAndTheNextPressConnectsAgain)
{
    StubProjector stub;
    auto app = startAppWith(stub);
    ProjectorRecord* record = app->currentProjector();
    EXPECT_EQ(MainWnd::stateLine(*record), VLString("Ready"));
    record->disconnect();
    EXPECT_EQ(MainWnd::stateLine(*record), VLString("Not connected"));

    app->mainWnd()->onCommand(ID_PLAY);
    EXPECT_TRUE(record->isConnected());
    EXPECT_EQ(stub.connectionsAccepted(), 2);
    EXPECT_EQ(mediaCalls(stub), (std::vector<std::string>{"play"}));
    EXPECT_EQ(record->player.playState, STATE_PLAYING);
    EXPECT_FALSE(app->mainWnd()->button(ID_PLAY)->isEnabled()) << "the buttons follow the new state";
    EXPECT_TRUE(app->mainWnd()->button(ID_PAUSE)->isEnabled());
}

TEST_F(ReelcastApp, OpenStopsThenTakesTheChosenFileAndCancelKeepsIt)
{
    StubProjector stub;
    auto app = startAppWith(stub);
    m_chosenFile = VLString("/videos/first.mp4");
    app->onPlayerCommand(ID_OPEN);
    app->onPlayerCommand(ID_PLAY);
    EXPECT_EQ(mediaCalls(stub), (std::vector<std::string>{"volume 100", "open /videos/first.mp4", "play"}));
    m_chosenFile = VLString();
    app->onPlayerCommand(ID_OPEN);
    ProjectorRecord* record = app->currentProjector();
    EXPECT_EQ(record->player.playState, STATE_STOPPED) << "the stop the open button did stays";
    EXPECT_EQ(record->player.mediaPath, VLString("/videos/first.mp4"));
    EXPECT_EQ(mediaCalls(stub).back(), "stop");
}

TEST_F(ReelcastApp, TheStatusIsAskedForAgainOnlyWhilePlaying)
{
    StubProjector stub;
    auto app = startAppWith(stub);
    const size_t before = stub.requestCount();
    app->refreshPlayingStatus();
    EXPECT_EQ(stub.requestCount(), before) << "nothing opened";
    app->onPlayerCommand(ID_PLAY);
    const size_t playing = stub.requestCount();
    app->refreshPlayingStatus();
    ASSERT_EQ(stub.requestCount(), playing + 1);
    EXPECT_EQ(beamcore::commandOf(stub.lastRequest().id()), beamcore::CMD_GET_STATUS);
}

TEST(ReelcastCommandLine, PortAndHelp)
{
    const struct {
        QStringList words;
        int port;
        bool help;
    } cases[] = {
        {{}, 0, false},
        {{QStringLiteral("--port"), QStringLiteral("13001")}, 13001, false},
        {{QStringLiteral("--port"), QStringLiteral("99x")}, 99, false},
        {{QStringLiteral("--port")}, 0, false},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help")}, 0, true},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.words);
        EXPECT_EQ(line.port, c.port) << c.words.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(line.help, c.help);
    }
    std::string output;
    std::FILE* pipe = ::popen(SUITE_BIN_DIR "/Reelcast --help", "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(output.find("Usage: Reelcast"), std::string::npos);
    EXPECT_NE(output.find("--port N"), std::string::npos);
}
