// The band end to end: the discovery service, the leader program on a real X server driven by
// real keys, and the follower programs offscreen, each a process of its own on loopback. The
// followers' state traces say what each one shows; the time each took after a key is printed.
// Run under xvfb-run; without an X server or xdotool the test skips and says why. Every process
// the test starts it ends by its own pid.
#include "../leaderfakes.h"

#include <Cantica/cantica.h>
#include <Cantica/song.h>
#include <Cantica/songconfig.h>
#include <Cantica/songset.h>
#include <Hearth/advert.h>
#include <Hearth/advertiser.h>
#include <LeaderSync/leaderprotocol.h>
#include <desktop/testing/listeningport.h>
#include <desktop/testing/reservedports.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <algorithm>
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
#include <testmain/waituntil.h>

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

bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = kDeadline,
               std::chrono::milliseconds step = 100ms)
{
    return suite_testing::waitUntil(condition, limit, step);
}

std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A started program, ended by its pid; its output goes to a log file, its wait status is kept
// once it ended.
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
        m_status.reset();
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
            m_status = status;
            return false;
        }
        return true;
    }

    void killHard()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = 0;
            m_status = status;
        }
    }

    // Ends the program as a desktop session does, with SIGTERM; one that does not end in time is
    // killed. Returns the wait status (none when it never started).
    std::optional<int> end()
    {
        if (running()) {
            ::kill(m_pid, SIGTERM);
            if (!waitUntil([this] { return !running(); }, 30s))
                killHard();
        }
        return m_status;
    }

private:
    pid_t m_pid = 0;
    std::optional<int> m_status;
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

// A field of the state part of a trace line (after " -> "): the text up to the next blank, or
// between the quotes of name="..."; none when absent.
std::optional<std::string> stateField(const std::string& line, const std::string& name)
{
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos)
        return std::nullopt;
    const std::size_t at = line.find(" " + name + "=", arrow);
    if (at == std::string::npos)
        return std::nullopt;
    std::size_t start = at + name.size() + 2;
    char end = ' ';
    if (start < line.size() && line[start] == '"') {
        end = '"';
        ++start;
    }
    return line.substr(start, line.find(end, start) - start);
}

bool stateIs(const std::string& line, const std::string& name, const std::string& value)
{
    return stateField(line, name) == value;
}

// Whether a trace line is the leader message with this action (and this value, when given).
bool isMessage(const std::string& line, int action, std::optional<int> value = std::nullopt)
{
    if (line.rfind("action=" + std::to_string(action) + " ", 0) != 0)
        return false;
    return !value || line.find(" value=" + std::to_string(*value) + " -> ") != std::string::npos;
}

bool anyLine(const std::vector<std::string>& lines, const std::function<bool(const std::string&)>& wanted)
{
    return std::any_of(lines.begin(), lines.end(), wanted);
}

std::size_t countLines(const std::vector<std::string>& lines, const std::function<bool(const std::string&)>& wanted)
{
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), wanted));
}

// The names of the files in a folder, sorted.
std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string describeStatus(std::optional<int> status)
{
    if (!status)
        return "never started";
    if (WIFEXITED(*status))
        return "exit status " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status))
        return "killed by signal " + std::to_string(WTERMSIG(*status));
    return "wait status " + std::to_string(*status);
}

bool isConnectionNote(const std::string& line, bool connected)
{
    return line.rfind(connected ? "connected -> " : "disconnected -> ", 0) == 0;
}

struct Follower {
    std::string name;
    fs::path trace;
    Child process;

    std::vector<std::string> lines() const { return readLines(trace); }
    // The lines after the first `from`.
    std::vector<std::string> linesSince(std::size_t from) const
    {
        auto all = lines();
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())));
        return all;
    }
    std::string last() const
    {
        const auto all = lines();
        return all.empty() ? std::string() : all.back();
    }
};

using Followers = std::vector<std::unique_ptr<Follower>>;
// How many trace lines each follower had when a step began.
using Marks = std::map<std::string, std::size_t>;
// What a follower must show: its trace lines since a step began (never empty when called).
using Shows = std::function<bool(const Follower&, const std::vector<std::string>& newLines)>;

std::string describe(const Followers& followers)
{
    std::string text;
    for (const auto& follower : followers) {
        const std::string last = follower->last();
        text += follower->name + ": " + (last.empty() ? "(no trace)" : last) + "\n";
    }
    return text;
}

Marks mark(const Followers& followers)
{
    Marks marks;
    for (const auto& follower : followers)
        marks[follower->name] = follower->lines().size();
    return marks;
}

// Waits until every follower's trace since its mark shows what it must, then prints the time
// each took from since (reported, never asserted: the machine may be loaded). False when one
// never does.
bool awaitEach(const Followers& followers, const std::string& what, Clock::time_point since, const Marks& before,
               const Shows& shows)
{
    std::map<std::string, long long> took;
    const bool all = waitUntil(
        [&] {
            for (const auto& follower : followers) {
                if (took.count(follower->name))
                    continue;
                const auto newLines = follower->linesSince(before.at(follower->name));
                if (!newLines.empty() && shows(*follower, newLines))
                    took[follower->name] =
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
            }
            return took.size() == followers.size();
        },
        kDeadline, 20ms);
    std::printf("[ band ] %s:", what.c_str());
    for (const auto& follower : followers) {
        const auto found = took.find(follower->name);
        if (found == took.end())
            std::printf(" %s never", follower->name.c_str());
        else
            std::printf(" %s %lld ms", follower->name.c_str(), found->second);
    }
    std::printf("\n");
    std::fflush(stdout);
    return all;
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
    for (const char* folder : {"home", "runtime", "registry", "config", "data", "cache", "sets", "autosaved"})
        fs::create_directories(root / folder);
    ::chmod((root / "runtime").c_str(), 0700);

    // The set the leader opens at start: no tempo, 120 from the song, 90 from the set's entry.
    const fs::path setFile = root / "sets" / "band.songset";
    {
        cantica::SongSet set;
        set.add(leadertest::makeSong("Band One", "G", 0), cantica::SongOwnership::owned, cantica::SongOrigin::file);
        set.add(leadertest::makeSong("Band Two", "G", 120), cantica::SongOwnership::owned, cantica::SongOrigin::file);
        set.add(leadertest::makeSong("Band Three", "G", 0), cantica::SongOwnership::owned, cantica::SongOrigin::file)
            .tempo(90);
        ASSERT_EQ(set.saveToFile(VLString(setFile.string()), cantica::OwnSongs::embedded), 0);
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
    ::setenv("VL_REGISTRY_DIR", (root / "registry").c_str(), 1);

    // Ports are held free until the program starts, but another process may still take one
    // before the program listens there: a program counts as started once its own sockets listen
    // on its TCP ports, and is started again on new ports when it ended or another process holds
    // one of them.
    const auto startOnFreePorts = [](Child& child, const std::function<bool()>& start,
                                     const std::vector<uint16_t>& tcpPorts) {
        if (!start())
            return false;
        bool listening = false;
        waitUntil([&] {
            if (!child.running())
                return true;
            const auto state = desktop::testing::portsState(child.pid(), tcpPorts);
            listening = state == desktop::testing::PortsState::Listening;
            return state != desktop::testing::PortsState::Waiting;
        });
        if (!listening)
            child.end();
        return listening;
    };

    Child discovery;
    uint16_t advertPort = 0, notifyPort = 0;
    bool discoveryUp = false;
    for (int attempt = 0; attempt < 5 && !discoveryUp; ++attempt) {
        desktop::testing::ReservedPorts advert(1, desktop::testing::ReservedPorts::Kind::Udp);
        desktop::testing::ReservedPorts streams(2); // the request port, the notify port
        ASSERT_TRUE(advert.first() != 0 && streams.first() != 0);
        advertPort = advert.first();
        const uint16_t requestPort = streams[0];
        notifyPort = streams[1];
        discoveryUp = startOnFreePorts(
            discovery,
            [&] {
                advert.release();
                streams.release();
                return discovery.start({bin + "/TesselServer", "--test", "--advert-port", std::to_string(advertPort),
                                        "--request-port", std::to_string(requestPort), "--notify-port",
                                        std::to_string(notifyPort)},
                                       offscreen, root / "discovery.log");
            },
            {requestPort, notifyPort});
    }
    ASSERT_TRUE(discoveryUp) << "the discovery service never listened";

    // The settings every program reads: the followers' discovery service, the stage screen's
    // block mode option, and the words follower's auto-save of every song it receives into a
    // folder of the test's (the leader's port follows once it listens).
    const fs::path autoSaved = root / "autosaved";
    constexpr int kAutoSaveFileType = 1;
    {
        cantica::SongConfig config(VLString(SUITE_BIN_DIR), cantica::theBaseApp);
        config.setRegistryString(VLString("options"), VLString("DiscoveryHost"), VLString("127.0.0.1"));
        config.setRegistryInteger(VLString("options"), VLString("DiscoveryPort"), notifyPort);
        config.setRegistryInteger(VLString("options/Echoboard"), VLString("BlockMode"), 1);
        const VLString words("options/Stagemirror");
        config.setRegistryInteger(words, VLString("AutoSave"), 1);
        config.setRegistryString(words, VLString("AutoSaveFolder"), VLString(autoSaved.string()));
        config.setRegistryInteger(words, VLString("AutoSaveFileType"), kAutoSaveFileType);
        config.setRegistryInteger(words, VLString("AutoSaveKeepFiles"), 0);
    }

    Child leader;
    const auto startLeader = [&] {
        return leader.start({bin + "/Cuecaller", "--no-advertise", setFile.string()}, onX, root / "leader.log");
    };
    uint16_t leaderPort = 0;
    bool leaderUp = false;
    auto since = Clock::now();
    for (int attempt = 0; attempt < 5 && !leaderUp; ++attempt) {
        desktop::testing::ReservedPorts reserved(1);
        ASSERT_NE(reserved.first(), 0);
        leaderPort = reserved.first();
        {
            cantica::SongConfig config(VLString(SUITE_BIN_DIR), cantica::theBaseApp);
            config.setRegistryInteger(VLString("options/Cuecaller"), VLString("FollowerPort"), leaderPort);
        }
        since = Clock::now();
        leaderUp = startOnFreePorts(
            leader,
            [&] {
                reserved.release();
                return startLeader();
            },
            {leaderPort});
    }
    ASSERT_TRUE(leaderUp) << "the leader never listened";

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

    // The stage screen joins only after its start-up profile chooser has counted down.
    Followers followers;
    for (const char* name : {"Cuetaker", "Echoboard", "Stagemirror"}) {
        auto follower = std::make_unique<Follower>();
        follower->name = name;
        follower->trace = root / (std::string(name) + ".trace");
        ASSERT_TRUE(follower->process.start({bin + "/" + name, "--trace-state", follower->trace.string()},
                                            offscreen, root / (std::string(name) + ".log")));
        followers.push_back(std::move(follower));
    }
    const auto allRunning = [&] {
        std::string ended;
        for (const auto& follower : followers)
            if (!follower->process.running())
                ended += follower->name + " ";
        return ended;
    };
    const auto lastState = [](const std::vector<std::string>& lines) { return lines.back(); };

    // (1) Every follower joins and shows the leader's three songs, the first one selected.
    const std::string initial = "songs=[Band One (G)|Band Two (G)|Band Three (G)]";
    Marks fromStart;
    for (const auto& follower : followers)
        fromStart[follower->name] = 0;
    ASSERT_TRUE(awaitEach(followers, "join", since, fromStart, [&](const Follower&, const auto& lines) {
        return anyLine(lines, [](const std::string& line) { return isConnectionNote(line, true); }) &&
               songsOf(lastState(lines)) == initial && stateIs(lastState(lines), "displayed", "0");
    })) << describe(followers);

    // Real keys to the leader's window. No window manager runs on the private server: the test
    // gives the window the keyboard.
    const auto focusLeader = [&] {
        std::string window;
        const bool shown = waitUntil([&] {
            const auto found =
                run({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(leader.pid())}, root);
            if (found && !found->empty())
                window = found->substr(0, found->find('\n'));
            return !window.empty();
        });
        return shown && run({"xdotool", "windowfocus", "--sync", window}, root).has_value();
    };
    ASSERT_TRUE(focusLeader()) << "the leader's window did not appear";
    // Presses a key at the leader and waits for each follower to show it (the time printed is
    // from the key command to the follower's trace).
    const auto press = [&](const std::string& key, const Shows& shows) {
        const Marks before = mark(followers);
        const auto pressed = Clock::now();
        return run({"xdotool", "key", key}, root) && awaitEach(followers, "key " + key, pressed, before, shows);
    };
    // A selected song at every follower, and its tempo at the musicians' metronome.
    const auto selects = [&](int index, int tempo) {
        return [=](const Follower& follower, const std::vector<std::string>& lines) {
            const std::string& state = lines.back();
            return stateIs(state, "displayed", std::to_string(index)) &&
                   (follower.name != "Cuetaker" || stateIs(state, "tempo", std::to_string(tempo)));
        };
    };
    // A leader message every follower received.
    const auto received = [](int action, int value) {
        return [=](const Follower&, const std::vector<std::string>& lines) {
            return anyLine(lines, [&](const std::string& line) { return isMessage(line, action, value); });
        };
    };

    // (2) The next song (its tempo at the metronome), then one semitone up.
    ASSERT_TRUE(press("Right", selects(1, 120))) << describe(followers);
    const std::string transposed = "songs=[Band One (G)|Band Two (Ab)|Band Three (G)]";
    ASSERT_TRUE(press("plus", [&](const Follower&, const auto& lines) {
        return songsOf(lastState(lines)) == transposed && stateIs(lastState(lines), "displayed", "1");
    })) << describe(followers);
    std::printf("%s", describe(followers).c_str());

    // Blackout from F12; the next key ends it. The followers that draw for the band say so; the
    // words follower receives it.
    const auto blackout = [&](int on) {
        return [=](const Follower& follower, const std::vector<std::string>& lines) {
            if (follower.name == "Stagemirror")
                return received(leadersync::ACTION_BLACKOUT, on)(follower, lines);
            return stateIs(lines.back(), "blackout", std::to_string(on));
        };
    };
    ASSERT_TRUE(press("F12", blackout(1))) << describe(followers);
    ASSERT_TRUE(press("Left", blackout(0))) << describe(followers);

    // The metronome follows the shown song: the set entry's tempo, then no tempo at all.
    ASSERT_TRUE(press("Right", selects(2, 90))) << describe(followers);
    ASSERT_TRUE(press("Right", selects(0, 0))) << describe(followers);

    // Block mode at the leader, then its first two blocks: the stage screen (block mode option
    // on) shows each selected block alone.
    ASSERT_TRUE(press("F8", received(leadersync::ACTION_BLOCK_MODE, 1))) << describe(followers);
    for (int block : {0, 1}) {
        ASSERT_TRUE(press("space", [&](const Follower& follower, const auto& lines) {
            if (follower.name == "Echoboard")
                return stateIs(lastState(lines), "block", std::to_string(block));
            return received(leadersync::ACTION_SELECT_BLOCK, block)(follower, lines);
        })) << describe(followers);
    }

    // Each follower joined once and built its set once: no key reloads it.
    const auto joins = [](const std::string& line) { return isConnectionNote(line, true); };
    const auto rebuilds = [](const std::string& line) { return isMessage(line, leadersync::ACTION_LOADING_BEGINS); };
    const Marks beforeCrash = mark(followers);
    for (const auto& follower : followers) {
        auto lines = follower->lines();
        lines.resize(beforeCrash.at(follower->name));
        EXPECT_EQ(countLines(lines, joins), 1u) << follower->name << " joined the leader";
        EXPECT_EQ(countLines(lines, rebuilds), 1u) << follower->name << " built its set";
    }

    // (3) The leader crashes: each follower reports the loss and stays up. The musicians keep
    // their song; the stage screen and the words follower wait for the leader.
    const std::string cuetakerBefore = followers.front()->last(); // the musicians' screen
    since = Clock::now();
    leader.killHard();
    const auto reportsLoss = [&](const Follower& follower, const std::vector<std::string>& lines) {
        const auto lost = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& line) { return isConnectionNote(line, false); });
        if (lost == lines.end())
            return false;
        if (follower.name == "Cuetaker")
            return songsOf(*lost) == songsOf(cuetakerBefore) &&
                   stateField(*lost, "displayed") == stateField(cuetakerBefore, "displayed") &&
                   stateIs(*lost, "status", "Lost connection to leader");
        return stateIs(*lost, "status", "Waiting for connection to leader...");
    };
    ASSERT_TRUE(awaitEach(followers, "lost leader reported", since, beforeCrash, reportsLoss)) << describe(followers);
    EXPECT_EQ(allRunning(), "");

    // Restarted, the leader is rejoined once by each follower, whose set is rebuilt once.
    const Marks restartedAt = mark(followers);
    since = Clock::now();
    ASSERT_TRUE(startLeader());
    ASSERT_TRUE(awaitEach(followers, "rejoin", since, restartedAt, [&](const Follower&, const auto& lines) {
        return anyLine(lines, [](const std::string& line) { return isConnectionNote(line, true); }) &&
               songsOf(lastState(lines)) == initial && stateIs(lastState(lines), "displayed", "0");
    })) << describe(followers);
    ASSERT_TRUE(focusLeader()) << "the restarted leader's window did not appear";
    // A key after the rejoin: everything the join brought came before it on the same link.
    ASSERT_TRUE(press("Right", selects(1, 120))) << describe(followers);
    for (const auto& follower : followers) {
        const auto lines = follower->linesSince(restartedAt.at(follower->name));
        EXPECT_EQ(countLines(lines, joins), 1u) << follower->name << " joined the restarted leader";
        EXPECT_EQ(countLines(lines, rebuilds), 1u) << follower->name << " rebuilt its set";
    }
    EXPECT_EQ(allRunning(), "");

    // (4) The words follower holds a file of each song of the set the restarted leader sent.
    // Ended by SIGTERM while it follows, it goes through its Exit: it ends well and its
    // auto-saved files go with it.
    const std::string extension = cantica::Song::getFileExtension(kAutoSaveFileType).toUtf8();
    const std::vector<std::string> songFiles{"Band One" + extension, "Band Three" + extension,
                                             "Band Two" + extension};
    ASSERT_TRUE(waitUntil([&] { return filesIn(autoSaved) == songFiles; }))
        << "auto-saved: " << testing::PrintToString(filesIn(autoSaved));
    const auto words = std::find_if(followers.begin(), followers.end(),
                                    [](const auto& follower) { return follower->name == "Stagemirror"; });
    ASSERT_NE(words, followers.end());
    const std::optional<int> status = (*words)->process.end();
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "Stagemirror on SIGTERM: " << describeStatus(status);
    EXPECT_EQ(filesIn(autoSaved), std::vector<std::string>()) << "left behind by Stagemirror";

    leader.end();
    for (const auto& follower : followers)
        follower->process.end();
    advertiser.stop(true);
    discovery.end();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

} // namespace
