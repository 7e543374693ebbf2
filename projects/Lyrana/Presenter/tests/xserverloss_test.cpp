// The Presenter program of the build on an X server of the test's own that goes away under it,
// as when a desktop session ends: two full-screen Projectors connected, a slide show, a hymn and
// a picture in the playlist, the slide show live. The program ends, and its sanitizers report
// nothing on the way out.
#include "projectorprocess.h"
#include "xserver.h"

#include <Presenter/workers/advertlistener.h>
#include <Presenter/workers/localprojectors.h>

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>

#include <desktop/testing/reservedports.h>

#include <vellrt/vlfile.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <testmain/waituntil.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using presentertest::childrenNamed;
using projectortest::XArea;
using vell::VLString;

constexpr std::chrono::seconds kWait{60};

// Runs a program (no shell) with its output dropped; true when it ended with status 0.
bool run(const std::vector<std::string>& arguments)
{
    return presentertest::runQuietly(arguments, kWait);
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool running(pid_t pid) { return ::kill(pid, 0) == 0; }

// Whether a process named name runs below root (its child, or a child's child, and so on).
bool descendantNamed(pid_t root, const char* name)
{
    std::vector<pid_t> level{root};
    for (int depth = 0; depth < 6 && !level.empty(); ++depth) {
        std::vector<pid_t> next;
        for (pid_t parent : level) {
            if (!childrenNamed(parent, name).empty())
                return true;
            for (const char* between : {"Projector", "sh", "soffice", "oosplash"})
                for (pid_t child : childrenNamed(parent, between))
                    next.push_back(child);
        }
        level = std::move(next);
    }
    return false;
}

} // namespace

TEST(PresenterWhenTheXServerGoes, EndsWithoutASanitizerReport)
{
    if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "no X server (Xvfb) or no xdotool";
    const std::vector<XArea> monitors{{0, 0, 1024, 768}, {1024, 0, 640, 480}, {1664, 0, 640, 480}};
    auto server = std::make_unique<projectortest::XServer>();
    ASSERT_TRUE(server->start(monitors)) << "Xvfb with three monitors (xrandr)";

    // The program's settings in the registry of this test's home, which the program inherits:
    // discovery where nothing listens, the local projectors on two ports held until the program
    // starts, and a live item's first section sent at once.
    desktop::testing::ReservedPorts projectorPorts(2);
    ASSERT_NE(projectorPorts.first(), 0) << "no run of free loopback ports";
    VLString logFolder;
    {
        cantica::Cantica module;
        cantica::SongConfig config(VLString(SUITE_BIN_DIR), module);
        const VLString options("presenter/options");
        config.setRegistryInteger(options, VLString(presenter::AdvertListener::kPortSetting), 1);
        config.setRegistryInteger(options, VLString(presenter::LocalProjectors::kBasePortSetting),
                                  projectorPorts.first());
        config.setRegistryInteger(options, VLString("LiveAutoSelect"), 1);
        logFolder = config.getLogFilesDir();
    }
    // The playlist the program restores: a hymn of two verses, a picture and a slide show.
    const std::string folder = vell::VLFilename::getUserDocumentsDir().toUtf8() + "/Lyrana/Presenter";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/picture.png")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_TEST_DATA_DIR "/twoslides.pptx"),
                            QString::fromStdString(folder + "/talk.pptx")));
    std::ofstream(folder + "/CurrentPlaylist.xml")
        << "<?xml version=\"1.0\"?>\n<PresenterItemList>\n"
           "<item type=\"powerpoint\"><media>" << folder << "/talk.pptx</media></item>\n"
           "<item type=\"text\" texttype=\"song\" title=\"Morning Hymn\">"
           "<text type=\"song\"><body>Morning has broken</body></text>"
           "<text type=\"song\"><body>Like the first morning</body></text></item>\n"
           "<item type=\"image\"><image>" << folder << "/picture.png</image></item>\n"
           "</PresenterItemList>\n";

    const std::string errors = folder + "/stderr.txt";
    pid_t presenter = 0;
    {
        const projectortest::XClientScope client(*server);
        const std::string program = std::string(SUITE_BIN_DIR) + "/Presenter";
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        projectorPorts.release();
        ASSERT_EQ(::posix_spawn(&presenter, program.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // Two Projectors, each covering a monitor beside the main window's.
        std::vector<pid_t> projectors;
        EXPECT_TRUE(suite_testing::waitUntil(
            [&] {
                projectors = childrenNamed(presenter, "Projector");
                return (projectors.size() == 2 && !server->shownWindowsOf(projectors[0]).empty()
                        && !server->shownWindowsOf(projectors[1]).empty())
                       || !running(presenter);
            },
            kWait))
            << projectors.size() << " Projectors showed a window";
        ASSERT_TRUE(running(presenter)) << readAll(errors);

        // The operator makes the selected slide show live (F9), typed on the server's keyboard
        // into the Presenter's window. With the office suite installed the Projectors convert
        // it, and the displays wait for their answers meanwhile: the server goes then. Without
        // it they answer at once that they cannot show it.
        const std::string log = logFolder.toUtf8() + "/Presenter/display.log";
        const auto live = [&] {
            return descendantNamed(presenter, "soffice.bin") || readAll(log).find("talk") != std::string::npos
                   || !running(presenter);
        };
        bool wentLive = false;
        for (int attempt = 0; attempt < 6 && !wentLive; ++attempt) {
            run({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(presenter), "--name",
                 "Presenter", "windowfocus", "--sync", "key", "F9"});
            wentLive = suite_testing::waitUntil(live, std::chrono::seconds(10));
        }
        ASSERT_TRUE(running(presenter)) << readAll(errors);
    }

    // The desktop session ends.
    server.reset();
    int status = 0;
    const bool ended = suite_testing::waitUntil([&] { return ::waitpid(presenter, &status, WNOHANG) == presenter; }, kWait);
    if (!ended) {
        ::kill(presenter, SIGKILL);
        ::waitpid(presenter, &status, 0);
    }
    EXPECT_TRUE(ended) << "the Presenter stayed after its X server had gone";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    const std::string said = readAll(errors);
    for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"})
        EXPECT_EQ(said.find(report), std::string::npos) << said;
}
