// Every program of the suite started for real and stopped as a desktop session, a service
// manager or a terminal stops it (SIGTERM, SIGINT, SIGHUP): it must end with status 0 by the
// path of its Exit (also when a second signal comes during the exit), leave nothing in its
// runtime folder, close what it has open over its window first, and have no thread left when
// main returns. A standard output that takes nothing holds none of them, and none is ended by its
// usage written to a reader that has gone, nor ends with success then. Every process the tests
// start they end by its own pid.
#include "standardstream.h"
#include "startedprogram.h"

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>
#include <desktop/exitsignals.h>
#include <desktop/poolthreads.h>
#include <desktop/testhooks.h>
#include <TesselBase/tesselprotocol.h>
#include <vellrt/vlmsg.h>
#include <vellrt/vlmsgsocket.h>
#include <vellrt/vlsocket.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <testmain/testhome.h>
#include <testmain/waituntil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using programs_testing::kDeadline;
using programs_testing::StartedProgram;

bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = kDeadline)
{
    return suite_testing::waitUntil(condition, limit);
}

// A TCP port of loopback that was free a moment ago; the programs that listen on it go on when
// another process took it first, so no retry is needed.
uint16_t freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether the process has taken the signal: a handler of its own (caught), or blocked for a
// thread that waits for it (the service host's signalfd).
bool takes(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool taken = false;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0 || line.rfind("SigBlk:", 0) == 0)
            taken = taken || ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1);
    }
    return taken;
}

// What a program left in its runtime folder. The named-mutex lock files stay by design: removing
// a file another process may be about to lock would split the lock.
std::vector<std::string> runtimeEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!(name.starts_with("vl-mutex-") && name.ends_with(".lock")))
            names.push_back(name);
    }
    return names;
}

struct Case {
    const char* program;
    // The arguments; "PORT" becomes a free port of loopback.
    std::vector<std::string> arguments;
    // The program keeps a hand-over socket in its runtime folder while it runs (single
    // instance): it is waited for before the signal, and must be gone after.
    bool handOverSocket = false;
};

QStringList withPorts(const std::vector<std::string>& arguments)
{
    QStringList words;
    for (const std::string& argument : arguments)
        words << (argument == "PORT" ? QString::number(freePort()) : QString::fromStdString(argument));
    return words;
}

// Each one's arguments keep it on loopback: no advert goes to the machine's subnets.
const Case kPrograms[] = {
    {"Presenter", {}, true},
    {"Projector", {"--port", "PORT", "--no-advertise", "--no-save-position"}},
    {"TesselServer", {"--test", "--advert-port", "PORT", "--request-port", "PORT", "--notify-port", "PORT"}},
    {"Beaconwatch", {"--port", "PORT", "127.0.0.1"}},
    {"Cuecaller", {"--no-advertise"}, true},
    {"Cuetaker", {}},
    {"Echoboard", {}},
    {"Stagemirror", {}},
    {"Cuewatch", {}},
    {"Versewright", {}},
    {"Hymnarium", {}},
    {"Lyricglass", {}, true},
    {"Stylewright", {}},
    {"Reelcast", {}},
    {"Sitesetter", {}},
    {"Usersetter", {}},
};

// The processes that Projector entries in the folder name ("pid=" lines) and that still run,
// each as a descriptor that becomes readable when it ends.
std::vector<int> runningEntryOwners(const fs::path& folder)
{
    std::vector<int> owners;
    for (const std::string& name : runtimeEntries(folder)) {
        if (!name.ends_with(".instance"))
            continue;
        std::istringstream entry(readFile(folder / name));
        std::string line;
        while (std::getline(entry, line)) {
            if (!line.starts_with("pid="))
                continue;
            const int fd = static_cast<int>(::syscall(SYS_pidfd_open, std::stoi(line.substr(4)), 0));
            if (fd >= 0)
                owners.push_back(fd);
        }
    }
    return owners;
}

// The runtime folder holds nothing of the program's. A Projector that Reelcast started ends when
// Reelcast has disconnected, after it, and takes its entry with it; on a loaded machine that can
// take long. So the wait is for events: each removal in the folder, and the end of each process
// whose entry is still there. Once none of them runs, what is left stays.
void expectRuntimeFolderEmpties(const fs::path& runtime)
{
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, runtime.c_str(), IN_DELETE | IN_MOVED_FROM), 0);
    const auto guard = Clock::now() + kDeadline;
    for (;;) {
        if (runtimeEntries(runtime).empty())
            break;
        const std::vector<int> owners = runningEntryOwners(runtime);
        if (owners.empty())
            break;
        std::vector<pollfd> events{{watch, POLLIN, 0}};
        for (const int owner : owners)
            events.push_back({owner, POLLIN, 0});
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(guard - Clock::now());
        const int ready = ::poll(events.data(), events.size(), int(std::max<int64_t>(left.count(), 0)));
        char drained[4096];
        while (::read(watch, drained, sizeof drained) > 0) {
        }
        for (const int owner : owners) {
            // Against a hang: a process that outlives the guard fails the test and is ended.
            if (ready == 0)
                ::syscall(SYS_pidfd_send_signal, owner, SIGKILL, nullptr, 0);
            ::close(owner);
        }
        if (ready == 0) {
            ADD_FAILURE() << "a process with an entry in the runtime folder did not end";
            break;
        }
    }
    ::close(watch);
    EXPECT_EQ(runtimeEntries(runtime), std::vector<std::string>());
}

// What no program may say on its way out: a thread left running when main returned, a nested
// loop that the exit had to abandon, or a sanitizer's report.
void expectCleanErrorOutput(const std::string& errors, const std::string& what)
{
    EXPECT_EQ(errors.find(desktop::kThreadsLeftLine), std::string::npos) << what << "\n" << errors;
    EXPECT_EQ(errors.find(desktop::kNestedLoopLeftLine), std::string::npos) << what << "\n" << errors;
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << what << "\n" << errors;
}

class StopSignalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The followers ask a discovery service on loopback, where none listens.
        cantica::SongConfig config(vell::VLString(SUITE_BIN_DIR), cantica::theBaseApp);
        config.setRegistryString(vell::VLString("options"), vell::VLString("DiscoveryHost"), vell::VLString("127.0.0.1"));
        config.setRegistryInteger(vell::VLString("options"), vell::VLString("DiscoveryPort"), freePort());
    }

    void SetUp() override
    {
        // In the short folder for sockets: the hand-over socket is made under the runtime folder.
        const std::string sockets = suite_testing::socketFolder();
        ASSERT_FALSE(sockets.empty());
        std::string folder = sockets + "/s-XXXXXX";
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        ASSERT_TRUE(programs_testing::makeFolder(QString::fromStdString(runtime().string()),
                                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    fs::path folder() const { return m_folder; }
    fs::path runtime() const { return m_folder / "run"; }
    fs::path errors() const { return m_folder / "errors.txt"; }

    // Starts the program and waits until it has taken the stop signals (and, where it keeps
    // one, made its hand-over socket); childSetUp as StartedProgram::start.
    void startAndWait(StartedProgram& program, const Case& item,
                      const std::map<std::string, std::string>& variables = {},
                      const std::function<void()>& childSetUp = {})
    {
        QMap<QString, QString> overrides;
        for (const auto& [key, value] : variables)
            overrides.insert(QString::fromStdString(key), QString::fromStdString(value));
        overrides.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime().string()));
        ASSERT_TRUE(program.start(QString::fromLatin1(item.program), withPorts(item.arguments), overrides,
                                  QString::fromStdString(errors().string()), childSetUp));
        ASSERT_TRUE(waitUntil([&] {
            return !program.running()
                   || (takes(program.pid(), SIGTERM) && takes(program.pid(), SIGINT)
                       && takes(program.pid(), SIGHUP) && (!item.handOverSocket || !runtimeEntries(runtime()).empty()));
        }));
        ASSERT_TRUE(program.running()) << item.program << " ended by itself\n" << readFile(errors());
    }

private:
    fs::path m_folder;
};

struct SignalCase {
    Case item;
    int signal;
};

std::vector<SignalCase> everyProgramAndSignal()
{
    std::vector<SignalCase> cases;
    for (const Case& item : kPrograms) {
        for (const int signal : desktop::ExitSignals::kSignals)
            cases.push_back({item, signal});
    }
    return cases;
}

class EveryProgram : public StopSignalTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EveryProgram, EndsWithStatusZeroAndLeavesNothingBehind)
{
    const SignalCase& param = GetParam();
    StartedProgram program;
    startAndWait(program, param.item);
    if (HasFatalFailure())
        return;
    program.signal(param.signal);
    EXPECT_EQ(program.end(), "exit 0") << readFile(errors());
    expectRuntimeFolderEmpties(runtime());
    expectCleanErrorOutput(readFile(errors()), param.item.program);
}

std::string signalCaseName(const ::testing::TestParamInfo<SignalCase>& info)
{
    return std::string(info.param.item.program) + "_" + sigabbrev_np(info.param.signal);
}

INSTANTIATE_TEST_SUITE_P(StopSignals, EveryProgram, ::testing::ValuesIn(everyProgramAndSignal()), signalCaseName);

// Whether the process catches the signal (a handler of its own) and its main thread does not
// block it.
bool catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool caught = false;
    bool blocked = true;
    while (std::getline(status, line)) {
        const auto set = [&] { return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0; };
        if (line.rfind("SigCgt:", 0) == 0)
            caught = set();
        else if (line.rfind("SigBlk:", 0) == 0)
            blocked = set();
    }
    return caught && !blocked;
}

// Started by a launcher that ignores the stop signals and SIGPIPE and blocks SIGTERM and SIGCHLD,
// a window program still ends on SIGTERM by the path of its Exit: as a desktop session ends it.
class LauncherSignals : public StopSignalTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LauncherSignals, KeepNoWindowProgramFromEndingOnAStopSignal)
{
    StartedProgram program;
    startAndWait(program, GetParam(), {}, programs_testing::launcherSignals);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return !program.running() || catches(program.pid(), SIGTERM); }));
    program.signal(SIGTERM);
    EXPECT_EQ(program.end(), "exit 0") << readFile(errors());
    expectRuntimeFolderEmpties(runtime());
    expectCleanErrorOutput(readFile(errors()), GetParam().program);
}

std::vector<Case> windowPrograms()
{
    std::vector<Case> cases;
    for (const Case& item : kPrograms) {
        for (const char* name : {"Beaconwatch", "Projector", "Reelcast", "Presenter", "Cuecaller", "Cuetaker",
                                 "Cuewatch", "Stagemirror", "Echoboard", "Versewright"}) {
            if (std::strcmp(item.program, name) == 0)
                cases.push_back(item);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(StartedByALauncher, LauncherSignals, ::testing::ValuesIn(windowPrograms()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.program); });

// A second stop signal while the program is on its way out (Ctrl+C pressed twice, a service
// manager that repeats itself) changes nothing, whichever step of the exit it meets: the windows
// closing, the workers ending, the toolkit's teardown or the thread wait at the end of main.
struct SecondSignalCase {
    Case item;
    std::chrono::milliseconds delay; // after the first
};

std::vector<SecondSignalCase> everyProgramAndDelay()
{
    std::vector<SecondSignalCase> cases;
    for (const Case& item : kPrograms) {
        for (const auto delay : {15ms, 40ms, 150ms, 400ms})
            cases.push_back({item, delay});
    }
    return cases;
}

class SecondSignal : public StopSignalTest, public ::testing::WithParamInterface<SecondSignalCase> {};

TEST_P(SecondSignal, ChangesNothing)
{
    const SecondSignalCase& param = GetParam();
    StartedProgram program;
    startAndWait(program, param.item);
    if (HasFatalFailure())
        return;
    program.signal(SIGTERM);
    // A program that has ended sooner has nothing left to stop.
    suite_testing::waitUntil([&] { return !program.running(); }, param.delay, 1ms);
    if (program.running())
        program.signal(SIGTERM);
    EXPECT_EQ(program.end(), "exit 0") << readFile(errors());
    expectRuntimeFolderEmpties(runtime());
    expectCleanErrorOutput(readFile(errors()), param.item.program);
}

std::string secondSignalCaseName(const ::testing::TestParamInfo<SecondSignalCase>& info)
{
    return std::string(info.param.item.program) + "_" + std::to_string(info.param.delay.count()) + "ms";
}

INSTANTIATE_TEST_SUITE_P(DuringTheExit, SecondSignal, ::testing::ValuesIn(everyProgramAndDelay()),
                         secondSignalCaseName);

// A menu or a modal dialog runs an event loop of its own: the exit must close it first, never
// run inside it nor wait for an answer that no one gives.
struct NestedCase {
    const char* program;
    const char* open; // the test hook's "dialog" or "menu"
};

class NestedLoop : public StopSignalTest, public ::testing::WithParamInterface<NestedCase> {};

// Starts the program (through start) with the menu or dialog open over its window, waits until
// it shows, then stops the program.
void stopWhileOpen(StartedProgram& program, const NestedCase& param,
                   const std::function<void(StartedProgram&, const Case&, const std::map<std::string, std::string>&)>& start,
                   const fs::path& errors, const fs::path& runtime)
{
    const Case* item = nullptr;
    for (const Case& candidate : kPrograms) {
        if (std::strcmp(candidate.program, param.program) == 0)
            item = &candidate;
    }
    ASSERT_NE(item, nullptr);
    start(program, *item, {{desktop::kTestNestedLoopVariable, param.open}});
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] {
        return !program.running() || readFile(errors).find(desktop::kTestNestedLoopOpenLine) != std::string::npos;
    })) << readFile(errors);
    ASSERT_TRUE(program.running()) << readFile(errors);
    program.signal(SIGTERM);
    EXPECT_EQ(program.end(), "exit 0") << readFile(errors);
    expectRuntimeFolderEmpties(runtime);
    expectCleanErrorOutput(readFile(errors), param.program);
}

TEST_P(NestedLoop, IsClosedBeforeTheExit)
{
    StartedProgram program;
    stopWhileOpen(
        program, GetParam(),
        [this](StartedProgram& started, const Case& item, const std::map<std::string, std::string>& variables) {
            startAndWait(started, item, variables);
        },
        errors(), runtime());
}

std::string nestedCaseName(const ::testing::TestParamInfo<NestedCase>& info)
{
    return std::string(info.param.program) + "_" + info.param.open;
}

const NestedCase kNestedCases[] = {
    {"Presenter", "dialog"},   {"Presenter", "menu"},   {"Projector", "dialog"}, {"Cuecaller", "menu"},
    {"Versewright", "dialog"}, {"Hymnarium", "menu"},   {"Echoboard", "dialog"}, {"Beaconwatch", "dialog"},
    {"Beaconwatch", "menu"},   {"Sitesetter", "dialog"}, {"Reelcast", "menu"},
};

INSTANTIATE_TEST_SUITE_P(OpenOverTheWindow, NestedLoop, ::testing::ValuesIn(kNestedCases), nestedCaseName);

// The same on a real X server (its own CTest entry runs only these), where the menus and
// dialogs are windows of the server.
class OnXNestedLoop : public NestedLoop {};

TEST_P(OnXNestedLoop, IsClosedBeforeTheExit)
{
    if (!std::getenv("SUITE_PROGRAMS_ON_X"))
        GTEST_SKIP() << "runs under its own X server only";
    StartedProgram program;
    stopWhileOpen(
        program, GetParam(),
        [this](StartedProgram& started, const Case& item, const std::map<std::string, std::string>& variables) {
            std::map<std::string, std::string> onX = variables;
            onX["QT_QPA_PLATFORM"] = "xcb";
            startAndWait(started, item, onX);
        },
        errors(), runtime());
}

// The Projector is left out here: under Xvfb its software GL driver, unloaded at exit, leaves a
// block the leak checker cannot attribute (its own tests cover it on an X server).
const NestedCase kOnXCases[] = {
    {"Presenter", "dialog"},  {"Presenter", "menu"},    {"Versewright", "menu"},
    {"Cuecaller", "dialog"},  {"Beaconwatch", "dialog"}, {"Sitesetter", "dialog"},
};

INSTANTIATE_TEST_SUITE_P(OnX, OnXNestedLoop, ::testing::ValuesIn(kOnXCases), nestedCaseName);

// A standard output that takes nothing from the start (a full pipe: a terminal on hold or a pipe
// that nobody reads; a full socket: a journal that hangs) holds no program. The Presenter shows
// its window while its song database logs a song file it refuses; the discovery service answers
// requests while it logs what it does; each ends on a stop signal with status 0.
using programs_testing::StandardStream;
using programs_testing::StreamState;

struct HeldOutputCase {
    const char* program; // the Presenter or TesselServer
    StreamState state;
};

void PrintTo(const HeldOutputCase& item, std::ostream* out)
{
    *out << item.program << (item.state == StreamState::fullPipe ? ", a full pipe" : ", a full socket");
}

// Whether the discovery service on loopback answers a request for its information.
bool answers(uint16_t port)
{
    auto* socket = new vell::VLTcpSocket;
    vell::VLMsgSocket connection(socket, true);
    vell::VLMsg reply;
    return socket->connect(vell::VLString("127.0.0.1"), port, 30000) == VL_STATUS_SUCCESS
           && connection.send(vell::VLMsg(tessel::MSG_SERVER_INFO)) == VL_STATUS_SUCCESS
           && connection.receive(reply, 30000) == VL_STATUS_SUCCESS
           && reply.id() == ((tessel::MSG_SERVER_INFO & 0x0FFFFFFFu) | 0x10000000u);
}

class HeldStandardOutput : public StopSignalTest, public ::testing::WithParamInterface<HeldOutputCase> {};

TEST_P(HeldStandardOutput, HoldsNoProgram)
{
    const HeldOutputCase& param = GetParam();
    StandardStream output(param.state, STDOUT_FILENO);
    ASSERT_TRUE(output.made());
    ASSERT_TRUE(output.make());
    StartedProgram program;
    if (std::strcmp(param.program, "Presenter") == 0) {
        // An empty song file, which the song database refuses as it opens, in documents of the
        // test's own.
        const fs::path documents = folder() / "docs";
        const fs::path logFile = documents / "Lyrana/Log Files/Presenter.log";
        ASSERT_TRUE(fs::create_directories(documents / "Lyrana/Song Database/Song Files"));
        std::ofstream(documents / "Lyrana/Song Database/Song Files/Empty.song").close();
        startAndWait(program, Case{"Presenter", {}},
                     {{"XDG_DOCUMENTS_DIR", documents.string()}, {desktop::kTestNestedLoopVariable, "dialog"}},
                     output.childSetUp());
        if (HasFatalFailure())
            return;
        // The window's event loop runs: the dialog over it shows.
        EXPECT_TRUE(waitUntil([&] {
            return !program.running() || readFile(errors()).find(desktop::kTestNestedLoopOpenLine) != std::string::npos;
        }));
        EXPECT_NE(readFile(errors()).find(desktop::kTestNestedLoopOpenLine), std::string::npos) << readFile(errors());
        EXPECT_NE(readFile(logFile).find("Empty.song\" is not indexed"), std::string::npos) << readFile(logFile);
    } else {
        const uint16_t port = freePort();
        const Case service{"TesselServer",
                           {"--test", "--advert-port", "PORT", "--request-port", std::to_string(port), "--notify-port", "PORT"}};
        startAndWait(program, service, {}, output.childSetUp());
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(waitUntil([&] { return !program.running() || answers(port); })) << readFile(errors());
        EXPECT_TRUE(program.running()) << readFile(errors());
    }
    program.signal(SIGTERM);
    EXPECT_EQ(program.end(), "exit 0") << readFile(errors());
    expectRuntimeFolderEmpties(runtime());
    expectCleanErrorOutput(readFile(errors()), param.program);
}

const HeldOutputCase kHeldOutputCases[] = {
    {"Presenter", StreamState::fullPipe},
    {"Presenter", StreamState::fullSocket},
    {"TesselServer", StreamState::fullPipe},
    {"TesselServer", StreamState::fullSocket},
};

INSTANTIATE_TEST_SUITE_P(
    FullStandardOutput, HeldStandardOutput, ::testing::ValuesIn(kHeldOutputCases),
    [](const ::testing::TestParamInfo<HeldOutputCase>& info) {
        return std::string(info.param.program) + (info.param.state == StreamState::fullPipe ? "_Pipe" : "_Socket");
    });

// "--help" with its reader gone (a pipe into `head` that ended, a closed terminal): the usage
// is written before anything else, and its failed write must neither end the program by SIGPIPE
// nor end it with success, since nothing was written.
class UsageWithReaderGone : public StopSignalTest, public ::testing::WithParamInterface<Case> {};

TEST_P(UsageWithReaderGone, EndsWithAFailureStatus)
{
    programs_testing::StandardStream output(StreamState::readerGone, STDOUT_FILENO);
    ASSERT_TRUE(output.made());
    ASSERT_TRUE(output.make());
    StartedProgram program;
    ASSERT_TRUE(program.start(QString::fromLatin1(GetParam().program), {QStringLiteral("--help")},
                              {{QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime().string())}},
                              QString::fromStdString(errors().string()), output.childSetUp()));
    EXPECT_EQ(program.end(), "exit 1") << readFile(errors());
}

INSTANTIATE_TEST_SUITE_P(Help, UsageWithReaderGone, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.program); });

} // namespace
