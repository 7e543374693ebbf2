// Discovery at site scale: the TesselServer program (service mode, logging to its file) with
// 1,000 services advertising every 5 s and 20 watchers on loopback. Reports the time from an
// advert's first datagram to its notification at the first and at the last of the 20 watchers
// (the fan-out, p50 and p99), the service's CPU time for the first round of 1,000 new services
// (also as a share of one core over the round) and per second of wall time in steady state,
// each the median over repetitions, with its goal. Beside the p99 it prints the noise floor of
// this machine in the same run: the p99 overshoot of a 1 ms sleep, below which no latency can
// be told apart; beside the CPU figures, the service's own CPU with watchers and no adverts.
// Each repetition also runs the bare fan-out, the peer the service is compared with: the same
// notification frames written straight to the same 20 watchers at the same pace, one send per
// watcher and advert, its CPU the sending thread's. On loopback the kernel delivers each send
// (the watcher's TCP receive and its wake-up) on the sender's CPU and charges it to the
// sender, so no service that notifies every watcher of every advert at once costs less than
// the bare fan-out on the same machine. Watchers on other machines take that receive off the
// sender: the watchers' threads (and the benchmark's own) are kept off the processors of the
// sender (the service process, or the bare fan-out's sending thread), which stands in for
// them; the summary says when the machine has too few processors to do so.
#include <TesselBase/advertnotifyclient.h>

#include <Hearth/advert.h>
#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlregistry.h>
#include <vellrt/vlsocket.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <figure.h>
#include <goals.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <sched.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kServices = 1000;
constexpr int kWatchers = 20;
// In milliseconds, not seconds: the gap between two services (interval / services) must not
// round down to nothing, which would send every round as one burst.
constexpr auto kInterval = std::chrono::milliseconds(5000);
constexpr auto kSteadyState = std::chrono::seconds(15);

// The processors of the sender (the service or the bare fan-out's sending thread) and of
// everything else; both empty when the machine has too few to keep them apart.
struct ProcessorSplit {
    cpu_set_t sender{};
    cpu_set_t others{};
    int senderCount = 0;
    int otherCount = 0;
};

ProcessorSplit splitProcessors()
{
    ProcessorSplit split;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return split;
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    if (cpus.size() < 4)
        return split;
    CPU_ZERO(&split.sender);
    CPU_ZERO(&split.others);
    // A quarter for the sender (at least two: the service runs a few threads), the rest for
    // the watchers.
    const size_t senderCpus = std::max<size_t>(2, cpus.size() / 4);
    for (size_t i = 0; i < cpus.size(); ++i)
        CPU_SET(cpus[i], i < senderCpus ? &split.sender : &split.others);
    split.senderCount = int(senderCpus);
    split.otherCount = int(cpus.size() - senderCpus);
    return split;
}

const ProcessorSplit& processorSplit()
{
    static const ProcessorSplit split = splitProcessors();
    return split;
}

// Moves the calling thread (0) or the process pid onto the sender's or the others' processors.
void pinTo(pid_t pid, bool sender)
{
    const ProcessorSplit& split = processorSplit();
    if (split.senderCount == 0)
        return;
    ::sched_setaffinity(pid, sizeof(cpu_set_t), sender ? &split.sender : &split.others);
}

// Every thread of a process onto the sender's processors (threads started later inherit it
// from the thread that starts them, which is already there).
void pinProcessToSender(pid_t pid)
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        pinTo(static_cast<pid_t>(std::stoi(task.path().filename().string())), true);
}

std::string programPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "TesselServer").string();
}

// utime + stime of a process in seconds.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

uint16_t portFromLog(const std::string& logFile, const char* listener)
{
    const std::regex pattern(std::string(listener) + " listening on port (\\d+)");
    for (int attempt = 0; attempt < 300; ++attempt) {
        std::ifstream log(logFile);
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        std::smatch match;
        if (std::regex_search(text, match, pattern))
            return static_cast<uint16_t>(std::stoi(match[1].str()));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

util::VLAdvert advertFor(int service)
{
    util::VLAdvert advert;
    advert.uuid(vell::VLUUID::fromString(util::VLAdvert::kProjectorServiceId));
    advert.connection(vell::VLString("tcp:bench-") + vell::VLString::number(service) + vell::VLString(":13000"));
    advert.title("Projector");
    advert.text("Main hall, left screen");
    advert.status(0);
    advert.info(util::VLAppInfo(1, 0, "Projector", 1, 0, 5, 0));
    return advert;
}

std::vector<uint8_t> datagramFor(int service)
{
    std::vector<uint8_t> datagram;
    advertFor(service).toDatagram(datagram);
    return datagram;
}

// The notification frame the service sends its watchers for a new service.
std::vector<uint8_t> notificationFor(int service)
{
    util::VLAdvert advert = advertFor(service);
    advert.set("ipaddr", vell::VLIPAddress::loopback().toString());
    vell::VLMsg message(AdvertNotifyClient::MSG_SERVICE_ADDED);
    advert.saveToMsg(message);
    return vell::VLMsgCodec::encode(message);
}

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double percentile(std::vector<double>& values, double fraction)
{
    if (values.empty())
        return 0;
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    std::nth_element(values.begin(), values.begin() + long(index), values.end());
    return values[index];
}

// How late a 1 ms sleep wakes, p99 over many, in milliseconds: the scheduler's noise.
double sleepOvershootP99Ms()
{
    std::vector<double> overshootMs;
    for (int i = 0; i < 1000; ++i) {
        const auto before = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        overshootMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count() - 1.0);
    }
    return percentile(overshootMs, 0.99);
}

double median(std::vector<double> values)
{
    return percentile(values, 0.5);
}

struct RunResult {
    std::vector<double> firstWatcherMs; // per service: datagram to its first watcher
    std::vector<double> lastWatcherMs;  // per service, when all watchers got it: to the last
    size_t missed = 0;                  // deliveries that never came
    double firstRoundCpuSeconds = 0;    // the service's CPU for the round of new services
    double firstRoundSeconds = 0;       // the round's wall time
    double idleCpuPercent = 0;          // per second of wall time with watchers and no adverts
    double steadyCpuPercent = 0;        // per second of wall time, refreshes only
};

// The 20 watchers, each on its own thread, noting when each service's notification came.
class Watchers {
public:
    bool connect(uint16_t port)
    {
        for (int w = 0; w < kWatchers; ++w) {
            m_clients.push_back(std::make_unique<AdvertNotifyClient>());
            if (!m_clients.back()->connect("127.0.0.1", port, 0))
                return false;
        }
        return true;
    }

    void start()
    {
        for (int w = 0; w < kWatchers; ++w) {
            m_threads.emplace_back([this, w] {
                pinTo(0, false);
                vell::VLMsg message;
                while (m_clients[w]->waitForNotification(message)) {
                    const int64_t now = Clock::now().time_since_epoch().count();
                    util::VLAdvert advert;
                    advert.loadFromMsg(message);
                    const int service = advert.hostname().mid(6).toInt();
                    if (message.id() == AdvertNotifyClient::MSG_SERVICE_ADDED && service >= 0
                        && service < kServices)
                        m_arrivals[w][service].store(now);
                }
            });
        }
    }

    // Once the sender has closed every stream.
    void join()
    {
        for (auto& thread : m_threads)
            thread.join();
    }

    // The latencies of every service from its send time.
    void collect(const std::vector<int64_t>& sent, RunResult& result) const
    {
        for (int s = 0; s < kServices; ++s) {
            int64_t first = 0, last = 0;
            size_t got = 0;
            for (int w = 0; w < kWatchers; ++w) {
                const int64_t at = m_arrivals[w][s].load();
                if (at == 0)
                    continue;
                ++got;
                first = first == 0 ? at : std::min(first, at);
                last = std::max(last, at);
            }
            result.missed += size_t(kWatchers) - got;
            auto ms = [&](int64_t at) {
                return std::chrono::duration<double, std::milli>(Clock::duration(at - sent[s])).count();
            };
            if (got > 0)
                result.firstWatcherMs.push_back(ms(first));
            if (got == size_t(kWatchers))
                result.lastWatcherMs.push_back(ms(last));
        }
    }

private:
    std::vector<std::unique_ptr<AdvertNotifyClient>> m_clients;
    std::vector<std::thread> m_threads;
    // Arrival times per watcher and service (0: not yet).
    std::vector<std::vector<std::atomic<int64_t>>> m_arrivals = [] {
        std::vector<std::vector<std::atomic<int64_t>>> rows(kWatchers);
        for (auto& row : rows)
            row = std::vector<std::atomic<int64_t>>(kServices);
        return rows;
    }();
};

// The bare fan-out: the service's notification frames written straight to kWatchers watchers
// over loopback at the round's pace; the CPU is the sending thread's.
bool runBareFanOut(RunResult& result)
{
    vell::VLTcpSocket listening;
    if (listening.listen("127.0.0.1", 0) != VL_STATUS_SUCCESS)
        return false;
    Watchers watchers;
    std::vector<vell::VLTcpSocket> streams(kWatchers);
    if (!watchers.connect(listening.localPort()))
        return false;
    for (auto& stream : streams) {
        if (listening.accept(stream, 5000) != VL_STATUS_SUCCESS)
            return false;
    }
    watchers.start();
    std::vector<std::vector<uint8_t>> frames;
    for (int s = 0; s < kServices; ++s)
        frames.push_back(notificationFor(s));
    std::vector<int64_t> sent(kServices);
    const auto spacing = kInterval / kServices;
    pinTo(0, true);
    const double cpuStart = threadCpuSeconds();
    const auto begin = Clock::now();
    for (int s = 0; s < kServices; ++s) {
        std::this_thread::sleep_until(begin + spacing * s);
        sent[s] = Clock::now().time_since_epoch().count();
        for (auto& stream : streams)
            ::send(stream.descriptor(), frames[s].data(), frames[s].size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    result.firstRoundCpuSeconds = threadCpuSeconds() - cpuStart;
    result.firstRoundSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
    pinTo(0, false);
    for (auto& stream : streams)
        stream.shutdown();
    watchers.join();
    watchers.collect(sent, result);
    return true;
}

// One run of the service with fresh watchers; false when it could not be started.
bool runOnce(const std::string& root, RunResult& result)
{
    // A fresh log, so the ports read from it are this run's.
    std::filesystem::remove_all(root + "/data/logs");
    const std::string program = programPath();
    std::vector<std::string> args = {program, "--advert-port", "0", "--request-port", "0", "--notify-port", "0"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    const std::string logFile = root + "/data/logs/TesselServer.log";
    const uint16_t advertPort = portFromLog(logFile, "AdvertListener");
    const uint16_t notifyPort = portFromLog(logFile, "NotifyListener");
    pinProcessToSender(pid); // its threads are all started once it listens

    Watchers watchers;
    watchers.connect(notifyPort);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // every watcher accepted
    // The service's own cost with nothing to do: the floor under the round's figure.
    const double idleCpuStart = cpuSeconds(pid);
    const auto idleBegin = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    result.idleCpuPercent = 100.0 * (cpuSeconds(pid) - idleCpuStart)
        / std::chrono::duration<double>(Clock::now() - idleBegin).count();
    watchers.start();

    vell::VLUdpSocket sender;
    sender.open();
    std::vector<std::vector<uint8_t>> datagrams;
    for (int s = 0; s < kServices; ++s)
        datagrams.push_back(datagramFor(s));
    std::vector<int64_t> sent(kServices);
    const auto spacing = kInterval / kServices;

    // First round: every service appears, spread over one advertising interval.
    const double cpuStart = cpuSeconds(pid);
    const auto begin = Clock::now();
    for (int s = 0; s < kServices; ++s) {
        std::this_thread::sleep_until(begin + spacing * s);
        sent[s] = Clock::now().time_since_epoch().count();
        sender.sendTo(datagrams[s].data(), datagrams[s].size(), vell::VLIPAddress::loopback(), advertPort);
    }
    // The round's cost includes the fan-out of its last adverts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpuBefore = cpuSeconds(pid);
    result.firstRoundCpuSeconds = cpuBefore - cpuStart;
    result.firstRoundSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
    // Steady state: every service refreshes every interval.
    const auto steadyBegin = Clock::now();
    for (long round = 0; Clock::now() - steadyBegin < kSteadyState; ++round) {
        for (int s = 0; s < kServices; ++s) {
            std::this_thread::sleep_until(steadyBegin + kInterval * round + spacing * s);
            sender.sendTo(datagrams[s].data(), datagrams[s].size(), vell::VLIPAddress::loopback(), advertPort);
        }
    }
    const double steadySeconds = std::chrono::duration<double>(Clock::now() - steadyBegin).count();
    result.steadyCpuPercent = 100.0 * (cpuSeconds(pid) - cpuBefore) / steadySeconds;

    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    watchers.join();
    watchers.collect(sent, result);
    return true;
}

// The figures the discovery goals are judged on, from the last run of the benchmark.
struct DiscoveryFigures {
    benchsummary::Figure lastWatcherP99Ms;
    benchsummary::Figure firstRoundPercent;
    benchsummary::Figure cpuAgainstBare;
    benchsummary::Figure lastOverBareMs;
    benchsummary::Figure steadyPercent;
};
DiscoveryFigures g_discovery;

void BM_DiscoveryAtSiteScale(benchmark::State& state)
{
    char pattern[] = "/tmp/tessel-benchXXXXXX";
    const std::string root = ::mkdtemp(pattern);
    // Every folder of the service points into the temporary one: nothing lands in a system
    // folder, also when the benchmark runs as root.
    ::setenv("VL_REGISTRY_DIR", (root + "/registry").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/xdg-data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/xdg-config").c_str(), 1);
    std::filesystem::create_directories(root + "/registry");
    const vell::VLString key = "Software/Orvanta/Tessel";
    vl_registry_setString(VL_REGISTRY_HIVE_MACHINE, key, "localdatadir", vell::VLString(root + "/data"));
    const int repetitions = static_cast<int>(state.range(0));

    // The benchmark's own threads (the advert sender, the watchers) keep off the sender's
    // processors.
    pinTo(0, false);
    for (auto _ : state) {
        const double noiseP99Ms = sleepOvershootP99Ms();
        std::vector<double> firstP50, firstP99, lastP50, lastP99, roundCpu, roundPercent, idleCpu, steadyCpu;
        std::vector<double> bareLastP99, bareCpu, barePercent;
        size_t missed = 0;
        for (int r = 0; r < repetitions; ++r) {
            // The peer and the service one after the other, so both meet the same load.
            RunResult bare;
            if (!runBareFanOut(bare)) {
                state.SkipWithError("cannot run the bare fan-out on loopback");
                break;
            }
            bareLastP99.push_back(percentile(bare.lastWatcherMs, 0.99));
            bareCpu.push_back(bare.firstRoundCpuSeconds * 1000.0);
            barePercent.push_back(100.0 * bare.firstRoundCpuSeconds / bare.firstRoundSeconds);
            missed += bare.missed;
            RunResult run;
            if (!runOnce(root, run)) {
                state.SkipWithError("cannot start TesselServer");
                break;
            }
            firstP50.push_back(percentile(run.firstWatcherMs, 0.50));
            firstP99.push_back(percentile(run.firstWatcherMs, 0.99));
            lastP50.push_back(percentile(run.lastWatcherMs, 0.50));
            lastP99.push_back(percentile(run.lastWatcherMs, 0.99));
            roundCpu.push_back(run.firstRoundCpuSeconds * 1000.0);
            roundPercent.push_back(100.0 * run.firstRoundCpuSeconds / run.firstRoundSeconds);
            idleCpu.push_back(run.idleCpuPercent);
            steadyCpu.push_back(run.steadyCpuPercent);
            missed += run.missed;
        }
        if (firstP50.empty())
            break;
        state.counters["first_watcher_p99_ms"] = median(firstP99);
        state.counters["last_watcher_p99_ms"] = median(lastP99);
        state.counters["bare_fanout_last_watcher_p99_ms"] = median(bareLastP99);
        state.counters["noise_floor_p99_ms"] = noiseP99Ms;
        state.counters["first_round_cpu_ms"] = median(roundCpu);
        state.counters["first_round_cpu_pct_of_core"] = median(roundPercent);
        state.counters["bare_fanout_cpu_pct_of_core"] = median(barePercent);
        state.counters["steady_cpu_pct_of_core"] = median(steadyCpu);
        state.counters["missed"] = double(missed);
        state.counters["cpu_vs_bare_fanout"] = median(roundCpu) / std::max(median(bareCpu), 1e-9);
        const ProcessorSplit& split = processorSplit();
        if (split.senderCount > 0)
            std::printf("Watchers' receive kept off the sender: the service (or the bare fan-out's sender) "
                        "on %d processors, watchers and the advert sender on the other %d\n",
                        split.senderCount, split.otherCount);
        else
            std::printf("Watchers' receive NOT kept off the sender: too few processors to split; the sender "
                        "is charged for every watcher's receive\n");
        std::printf("%d services, %d watchers, medians of %d runs:\n"
                    "  datagram to first watcher: p50 %.3f ms, p99 %.3f ms\n"
                    "  datagram to last watcher:  p50 %.3f ms, p99 %.3f ms (goal: p99 < 5 ms; noise floor: "
                    "1 ms sleep overshoot p99 %.3f ms; bare fan-out, send to last watcher: p99 %.3f ms)\n"
                    "  service CPU for the first round of %d new services: %.1f ms over the round, "
                    "%.2f%% of one core (goal: < 5%%; noise floor: %.2f%% with nothing to do; "
                    "bare fan-out of the same notifications: %.1f ms, %.2f%%)\n"
                    "  service CPU for the first round against the bare fan-out: %.2fx (goal: <= 1.2x); "
                    "last watcher p99 over the bare fan-out's: %+.3f ms (goal: <= 1 ms)\n"
                    "  service CPU in steady state: %.2f%% of one core (goal: < 5%%)\n"
                    "  deliveries missed over all runs: %zu\n",
                    kServices, kWatchers, int(firstP50.size()), median(firstP50), median(firstP99),
                    median(lastP50), median(lastP99), noiseP99Ms, median(bareLastP99), kServices,
                    median(roundCpu), median(roundPercent), median(idleCpu), median(bareCpu),
                    median(barePercent), median(roundCpu) / std::max(median(bareCpu), 1e-9),
                    median(lastP99) - median(bareLastP99), median(steadyCpu), missed);
        g_discovery = {median(lastP99), median(roundPercent), median(roundCpu) / std::max(median(bareCpu), 1e-9),
                       median(lastP99) - median(bareLastP99), median(steadyCpu)};
    }
    std::filesystem::remove_all(root);
}

// Resident memory of a process in MiB.
double residentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

/* Memory against watchers that never read: the service with a full table of large adverts
 * (4,096 of about 1 KiB), then waves of 100 watchers that connect with a tiny receive buffer
 * and never read, each wave held until the service has dropped them (send time limit). Prints
 * the resident size with the table alone (the peer the peaks are measured against), the
 * highest seen during the waves, and what stays once every watcher has gone. */
void BM_MemoryAgainstStalledWatchers(benchmark::State& state)
{
    char pattern[] = "/tmp/tessel-benchXXXXXX";
    const std::string root = ::mkdtemp(pattern);
    ::setenv("VL_REGISTRY_DIR", (root + "/registry").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/xdg-data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/xdg-config").c_str(), 1);
    std::filesystem::create_directories(root + "/registry");
    vl_registry_setString(VL_REGISTRY_HIVE_MACHINE, "Software/Orvanta/Tessel", "localdatadir",
                          vell::VLString(root + "/data"));
    constexpr int kTable = 4096;
    constexpr int kWaves = 3;
    constexpr int kPerWave = 100;
    for (auto _ : state) {
        const std::string program = programPath();
        std::vector<std::string> args = {program, "--advert-port", "0", "--request-port", "0", "--notify-port", "0"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start TesselServer");
            break;
        }
        const std::string logFile = root + "/data/logs/TesselServer.log";
        const uint16_t advertPort = portFromLog(logFile, "AdvertListener");
        const uint16_t notifyPort = portFromLog(logFile, "NotifyListener");

        // The table, filled in steps that a reading watcher paces.
        AdvertNotifyClient reader;
        reader.connect("127.0.0.1", notifyPort, 0);
        vell::VLUdpSocket sender;
        sender.open();
        int heard = 0;
        for (int s = 0; s < kTable; ++s) {
            util::VLAdvert advert = advertFor(s);
            advert.text(std::string(600, 't'));
            std::vector<uint8_t> datagram;
            advert.toDatagram(datagram);
            sender.sendTo(datagram.data(), datagram.size(), vell::VLIPAddress::loopback(), advertPort);
            if (s % 32 == 31) {
                vell::VLMsg message;
                while (heard < s + 1 && reader.waitForNotification(message, 2000))
                    ++heard;
                heard = s + 1; // a lost datagram is not waited for again
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double tableMiB = residentMiB(pid);
        double peakMiB = tableMiB;
        for (int wave = 0; wave < kWaves; ++wave) {
            std::vector<std::unique_ptr<vell::VLTcpSocket>> stalled;
            for (int w = 0; w < kPerWave; ++w) {
                auto socket = std::make_unique<vell::VLTcpSocket>();
                socket->open();
                socket->setReceiveBufferBytes(1024);
                if (socket->connect("127.0.0.1", notifyPort, 5000) == VL_STATUS_SUCCESS)
                    stalled.push_back(std::move(socket));
            }
            // Held until the send time limit (5 s) has dropped them all, measured meanwhile.
            const auto end = Clock::now() + std::chrono::seconds(8);
            while (Clock::now() < end) {
                peakMiB = std::max(peakMiB, residentMiB(pid));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double afterMiB = residentMiB(pid);
        reader.disconnect();
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        state.counters["table_rss_mib"] = tableMiB;
        state.counters["peak_rss_mib"] = peakMiB;
        state.counters["after_rss_mib"] = afterMiB;
        std::printf("Resident memory, %d adverts of about 1 KiB, %d waves of %d watchers that never read:\n"
                    "  the table alone (the peer): %.1f MiB; highest during the waves: %.1f MiB (+%.1f); "
                    "after every watcher left: %.1f MiB (+%.1f)\n",
                    kTable, kWaves, kPerWave, tableMiB, peakMiB, peakMiB - tableMiB, afterMiB, afterMiB - tableMiB);
    }
    std::filesystem::remove_all(root);
}

BENCHMARK(BM_MemoryAgainstStalledWatchers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK(BM_DiscoveryAtSiteScale)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A case that fails fails the run (the collector tells the goals).
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    benchsummary::Goals& goals = benchsummary::goals();
    goals.judge("datagram to the last watcher p99 under 5 ms", benchsummary::verdict(g_discovery.lastWatcherP99Ms, 5.0));
    goals.judge("service CPU for the first round under 5% of one core",
                benchsummary::verdict(g_discovery.firstRoundPercent, 5.0));
    goals.judge("service CPU for the first round at most 1.2x the bare fan-out's",
                benchsummary::verdict(g_discovery.cpuAgainstBare, 1.2));
    goals.judge("last watcher p99 at most 1 ms over the bare fan-out's",
                benchsummary::verdict(g_discovery.lastOverBareMs, 1.0));
    goals.judge("service CPU in steady state under 5% of one core", benchsummary::verdict(g_discovery.steadyPercent, 5.0));
    return benchsummary::finish();
}
