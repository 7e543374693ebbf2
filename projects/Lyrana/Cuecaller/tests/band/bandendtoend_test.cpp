// The band end to end: the discovery service, the leader program on a real X server driven by
// real keys, and the follower programs offscreen, each a process of its own on loopback. The
// followers' state traces say what each one shows. Run under xvfb-run; without an X server or
// xdotool the test skips and says why. Every process the test starts it ends by its own pid.
#include "../leaderfakes.h"

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>
#include <Cantica/songset.h>
#include <Hearth/advert.h>
#include <Hearth/advertiser.h>
#include <LeaderSync/leaderprotocol.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using vell::VLString;

// Generous: a loaded 2-core machine runs five sanitized programs at once.
constexpr auto kDeadline = 240s;

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (::access((fs::path(folders.substr(start, end - start)) / program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = kDeadline)
{
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

uint16_t freePort()
{
    vell::VLTcpSocket probe;
    EXPECT_EQ(probe.listen(VLString("127.0.0.1"), 0), VL_STATUS_SUCCESS);
    return probe.localPort();
}

std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A started program, ended by its pid; its output goes to a log file.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { end(); }

    bool start(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& settings,
               const fs::path& log)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!settings.count(text.substr(0, text.find('='))))
                environment.push_back(text);
        }
        for (const auto& [name, value] : settings)
            environment.push_back(name + "=" + value);
        std::vector<char*> argv, envp;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int spawned = posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            m_pid = 0;
        return m_pid > 0;
    }

    pid_t pid() const { return m_pid; }

    bool running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            return false;
        }
        return true;
    }

    void killHard()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

    void end()
    {
        if (!running())
            return;
        ::kill(m_pid, SIGTERM);
        if (!waitUntil([this] { return !running(); }, 30s))
            killHard();
    }

private:
    pid_t m_pid = 0;
};

// Runs a short command (no shell) to its end; its output, or nothing when it failed.
std::optional<std::string> run(const std::vector<std::string>& arguments, const fs::path& scratch)
{
    const fs::path out = scratch / "command.out";
    fs::remove(out);
    Child command;
    if (!command.start(arguments, {}, out) || !waitUntil([&] { return !command.running(); }, 60s))
        return std::nullopt;
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The song list part of a trace line ("songs=[Title (Key)|...]"), empty when absent.
std::string songsOf(const std::string& line)
{
    const std::size_t start = line.find("songs=[");
    const std::size_t end = start == std::string::npos ? start : line.find(']', start);
    return end == std::string::npos ? std::string() : line.substr(start, end + 1 - start);
}

struct Follower {
    std::string name;
    fs::path trace;
    Child process;

    std::vector<std::string> lines() const { return readLines(trace); }
    std::string songs() const
    {
        const auto all = lines();
        for (auto line = all.rbegin(); line != all.rend(); ++line)
            if (const std::string songs = songsOf(*line); !songs.empty())
                return songs;
        return {};
    }
    std::size_t count(const std::string& note) const
    {
        std::size_t n = 0;
        for (const std::string& line : lines())
            n += line == note ? 1 : 0;
        return n;
    }
};

std::string describe(const std::vector<std::unique_ptr<Follower>>& followers)
{
    std::string text;
    for (const auto& follower : followers) {
        const auto lines = follower->lines();
        text += follower->name + ": " + (lines.empty() ? "(no trace)" : lines.back()) + "\n";
    }
    return text;
}

TEST(BandEndToEnd, OneLeaderDrivesTheFollowersThroughACrash)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server: this test runs under xvfb-run -a (install the xvfb package)";
    if (!onPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";

    char pattern[] = "/tmp/band-e2eXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    for (const char* folder : {"home", "runtime", "registry", "config", "data", "cache", "sets"})
        fs::create_directories(root / folder);
    ::chmod((root / "runtime").c_str(), 0700);

    const uint16_t leaderPort = freePort();
    const uint16_t advertPort = freePort();
    const uint16_t requestPort = freePort();
    const uint16_t notifyPort = freePort();

    // The settings every program reads: the leader's port, the followers' discovery service.
    ::setenv("VL_REGISTRY_DIR", (root / "registry").c_str(), 1);
    {
        cantica::SongConfig config(VLString(SUITE_BIN_DIR), cantica::theBaseApp);
        config.setRegistryInteger(VLString("options/Cuecaller"), VLString("FollowerPort"), leaderPort);
        config.setRegistryString(VLString("options"), VLString("DiscoveryHost"), VLString("127.0.0.1"));
        config.setRegistryInteger(VLString("options"), VLString("DiscoveryPort"), notifyPort);
    }
    // The set the leader opens at start: no tempo, 120 and 90.
    const fs::path setFile = root / "sets" / "band.songset";
    {
        cantica::SongSet set;
        set.add(leadertest::makeSong("Band One", "G", 0), true, false);
        set.add(leadertest::makeSong("Band Two", "G", 120), true, false);
        set.add(leadertest::makeSong("Band Three", "G", 90), true, false);
        ASSERT_EQ(set.saveToFile(VLString(setFile.string()), false), 0);
    }

    const std::map<std::string, std::string> common{
        {"HOME", (root / "home").string()},           {"XDG_RUNTIME_DIR", (root / "runtime").string()},
        {"XDG_CONFIG_HOME", (root / "config").string()}, {"XDG_DATA_HOME", (root / "data").string()},
        {"XDG_CACHE_HOME", (root / "cache").string()}, {"VL_REGISTRY_DIR", (root / "registry").string()}};
    auto offscreen = common;
    offscreen["QT_QPA_PLATFORM"] = "offscreen";
    auto onX = common;
    onX["QT_QPA_PLATFORM"] = "xcb";
    const std::string bin = SUITE_BIN_DIR;

    Child discovery;
    ASSERT_TRUE(discovery.start({bin + "/TesselServer", "--test", "--advert-port", std::to_string(advertPort),
                                 "--request-port", std::to_string(requestPort), "--notify-port",
                                 std::to_string(notifyPort)},
                                offscreen, root / "discovery.log"));

    // The leader serves on loopback only ("--no-advertise"); its advert, which would go to the
    // machine's subnets, is sent here to the discovery service on loopback instead.
    util::VLAdvert advert;
    advert.uuid(vell::VLUUID::fromString(leadersync::kLeaderServiceId));
    advert.title(VLString("Cuecaller"));
    advert.connection(leadersync::leaderConnectionString(VLString("127.0.0.1"), leaderPort));
    advert.status(0);
    util::VLAdvertiser advertiser(advertPort, 1000);
    vell::VLStringArray loopback;
    loopback.add("127.0.0.1");
    advertiser.setTargets(loopback);
    advertiser.add(advert);
    advertiser.start();

    Child leader;
    const auto startLeader = [&] {
        return leader.start({bin + "/Cuecaller", "--no-advertise", setFile.string()}, onX, root / "leader.log");
    };
    ASSERT_TRUE(startLeader());

    std::vector<std::unique_ptr<Follower>> followers;
    for (const char* name : {"Cuetaker", "Echoboard", "Stagemirror"}) {
        auto follower = std::make_unique<Follower>();
        follower->name = name;
        follower->trace = root / (std::string(name) + ".trace");
        ASSERT_TRUE(follower->process.start({bin + "/" + name, "--trace-state", follower->trace.string()},
                                            offscreen, root / (std::string(name) + ".log")));
        followers.push_back(std::move(follower));
    }
    const auto timed = [](const char* what, Clock::time_point since) {
        std::printf("[ band ] %s after %lld ms\n", what,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count()));
    };
    const auto allRunning = [&] {
        for (const auto& follower : followers)
            if (!follower->process.running())
                return false;
        return true;
    };
    const auto allShow = [&](const std::function<bool(const std::string&)>& wanted) {
        return waitUntil([&] {
            const std::string first = followers.front()->songs();
            for (const auto& follower : followers)
                if (follower->songs() != first || !wanted(first))
                    return false;
            return true;
        });
    };

    // (1) Every follower joins and shows the leader's three songs.
    auto since = Clock::now();
    const std::string initial = "songs=[Band One (G)|Band Two (G)|Band Three (G)]";
    ASSERT_TRUE(allShow([&](const std::string& songs) { return songs == initial; })) << describe(followers);
    timed("every follower shows the set", since);
    for (const auto& follower : followers)
        EXPECT_GE(follower->count("connected"), 1u) << follower->name;

    // (2) Real keys to the leader's window: the next song, then one semitone up.
    std::string window;
    ASSERT_TRUE(waitUntil([&] {
        const auto found = run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(leader.pid())}, root);
        if (found && !found->empty())
            window = found->substr(0, found->find('\n'));
        return !window.empty();
    })) << "the leader's window did not appear";
    // No window manager runs on the private server: the test gives the window the keyboard.
    ASSERT_TRUE(run({"xdotool", "windowfocus", "--sync", window}, root));
    since = Clock::now();
    ASSERT_TRUE(run({"xdotool", "key", "Right"}, root));
    ASSERT_TRUE(run({"xdotool", "key", "plus"}, root));
    const std::string transposed = "songs=[Band One (G)|Band Two (Ab)|Band Three (G)]";
    ASSERT_TRUE(allShow([&](const std::string& songs) { return songs == transposed; })) << describe(followers);
    for (const auto& follower : followers)
        EXPECT_NE(follower->lines().back().find("displayed=1 "), std::string::npos) << follower->name;
    timed("every follower shows the transposed song", since);
    std::printf("%s", describe(followers).c_str());

    // Blackout from F12; the next key ends it. The followers that draw for the audience say so.
    const auto blackoutIs = [&](char state) {
        return waitUntil([&] {
            for (const auto& follower : followers) {
                const auto lines = follower->lines();
                if (follower->name != "Stagemirror" &&
                    (lines.empty() || lines.back().find(std::string("blackout=") + state) == std::string::npos))
                    return false;
            }
            return true;
        });
    };
    since = Clock::now();
    ASSERT_TRUE(run({"xdotool", "key", "F12"}, root));
    ASSERT_TRUE(blackoutIs('1')) << describe(followers);
    ASSERT_TRUE(run({"xdotool", "key", "Left"}, root));
    ASSERT_TRUE(blackoutIs('0')) << describe(followers);
    timed("blackout on and off at every follower", since);

    // (3) The leader crashes: each follower reports the loss and stays up.
    std::map<std::string, std::size_t> lost, joined;
    for (const auto& follower : followers) {
        lost[follower->name] = follower->count("disconnected");
        joined[follower->name] = follower->count("connected");
    }
    since = Clock::now();
    leader.killHard();
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& follower : followers)
            if (follower->count("disconnected") <= lost[follower->name])
                return false;
        return true;
    })) << describe(followers);
    timed("every follower reports the lost leader", since);
    EXPECT_TRUE(allRunning());

    // Restarted, the leader is rejoined by each follower, which shows its set again.
    since = Clock::now();
    ASSERT_TRUE(startLeader());
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& follower : followers)
            if (follower->count("connected") <= joined[follower->name])
                return false;
        return true;
    })) << describe(followers);
    ASSERT_TRUE(allShow([&](const std::string& songs) { return songs == initial; })) << describe(followers);
    timed("every follower rejoined the restarted leader", since);
    EXPECT_TRUE(allRunning());

    leader.end();
    for (const auto& follower : followers)
        follower->process.end();
    advertiser.stop(true);
    discovery.end();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

} // namespace
