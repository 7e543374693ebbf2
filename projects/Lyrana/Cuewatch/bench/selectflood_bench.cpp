// A leader that floods the monitor: 100,000 selects and a last "clear", written at once on
// loopback to Cuewatch as it runs (its leader listener, its window thread, its trace list in a
// 1920 x 1080 window), timed from the first byte written until the list has been brought up
// to date with the last line; beside the bare cost of the same lines without the window (each
// frame decoded, its trace text formatted and added to a list of its own), in the same run.
// Reports the medians over repetitions of the process's CPU time and of the time to drain.
// Goal: the flood listed within 5 s of CPU (it took about 4.4 ms a line when every line
// repainted the whole list).
#include <Cuewatch/cuewatchapp.h>
#include <Cuewatch/monitorlog.h>
#include <Cuewatch/tracetext.h>

#include <FollowerCore/advertlistener.h>
#include <LeaderSync/leaderprotocol.h>
#include <LeaderSync/ui/leaderlistener.h>

#include <Hearth/appconfig.h>
#include <desktop/offscreenapp.h>
#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlsocket.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using vell::VLString;

constexpr int kSelects = 100000;
constexpr int kRepetitions = 5;
constexpr int kWaitMs = 120000;
const char* const kLastLine = "Clear song set";

struct Drain {
    double wallMs = 0;
    double cpuMs = 0;
};
std::vector<Drain> g_flood, g_bare;

// One frame per message: the selects, then the clear that marks the end.
std::vector<std::vector<uint8_t>> floodFrames()
{
    std::vector<std::vector<uint8_t>> frames;
    frames.reserve(kSelects + 1);
    for (int32_t i = 0; i < kSelects; ++i)
        frames.push_back(vell::VLMsgCodec::encode(leadersync::buildActionValue(leadersync::ACTION_SELECT_SONG, i % 40)));
    frames.push_back(vell::VLMsgCodec::encode(leadersync::buildActionOnly(leadersync::ACTION_CLEAR_SONGS)));
    return frames;
}

std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& frame : frames)
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

template <class Wait>
bool timeDrain(std::vector<Drain>& drains, Wait wait)
{
    const auto begin = std::chrono::steady_clock::now();
    const double cpuBefore = benchsummary::processCpuMs();
    if (!wait())
        return false;
    drains.push_back({std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count(),
                      benchsummary::processCpuMs() - cpuBefore});
    return true;
}

int closedPort()
{
    vell::VLTcpSocket probe;
    probe.listen(VLString("127.0.0.1"), 0);
    return probe.localPort(); // nothing listens there once the probe is gone
}

// The list shows its last line: the clear has been added and an update came after it.
bool listShowsEnd(cuewatch::MonitorWnd& monitor)
{
    const cuewatch::MonitorLog& log = monitor.log();
    const size_t size = log.size();
    if (size == 0 || monitor.scroll().maximum != int(size) - 1)
        return false;
    const std::vector<cuewatch::MonitorLog::Entry> last = log.entries(size - 1, 1);
    return !last.empty() && last.front().text.toUtf8() == kLastLine;
}

void BM_MonitorFlood(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = joined(floodFrames());
    const std::vector<uint8_t> heartbeat =
        vell::VLMsgCodec::encode(leadersync::buildActionOnly(leadersync::ACTION_HEARTBEAT));
    // Why a repetition could not set the monitor up: the later ones fail at once for the same
    // reason instead of each waiting out the time limits again.
    static const char* setupFailure = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        if (setupFailure) {
            state.SkipWithError(setupFailure);
            return;
        }
        util::VLAppConfig store(VLString("CuewatchFloodBench"));
        store.removeRegistryKey(VLString("windows/Cuewatch"));
        // No discovery service: the leader is announced by hand.
        store.setRegistryInteger(VLString(followercore::AdvertListener::kSettingsGroup),
                                 VLString(followercore::AdvertListener::kPortSetting), closedPort());
        cuewatch::CuewatchApp app(store);
        vell::VLTcpSocket server;
        if (!app.start(false) || server.listen(VLString("127.0.0.1"), 0) != VL_STATUS_SUCCESS) {
            setupFailure = "the monitor or the leader's socket could not be made";
            state.SkipWithError(setupFailure);
            return;
        }
        QWidget& window = *app.mainWnd()->widget();
        window.resize(1920, 1080);
        window.show();
        cuewatch::MonitorWnd& monitor = app.mainWnd()->monitor();
        app.leaders()->onLeaderAdded(Connection(VLString("leader-pc"), VLString("127.0.0.1"), server.localPort()));
        vell::VLTcpSocket leader;
        // The monitor counts its leader as connected from the leader's first message, as a
        // leader's heartbeat gives it; a leader that stayed silent would never be.
        if (!desktop::processEventsUntil([&] { return server.accept(leader, 10) == VL_STATUS_SUCCESS; }, kWaitMs) ||
            leader.send(heartbeat.data(), heartbeat.size()) != VL_STATUS_SUCCESS ||
            !desktop::processEventsUntil([&] { return app.listener()->isConnected(); }, kWaitMs)) {
            setupFailure = "the monitor did not connect";
            state.SkipWithError(setupFailure);
            return;
        }
        // The connection's own lines are listed and painted before the flood begins.
        desktop::processEventsUntil(
            [&] { return monitor.scroll().maximum == int(monitor.log().size()) - 1; }, kWaitMs);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        std::atomic<bool> written{false};
        std::thread writer;
        const bool drained = timeDrain(g_flood, [&] {
            writer = std::thread([&] { written = leader.send(bytes.data(), bytes.size()) == VL_STATUS_SUCCESS; });
            const bool shown = desktop::processEventsUntil([&] { return written && listShowsEnd(monitor); }, kWaitMs);
            // The picture the last update asked for.
            QCoreApplication::processEvents();
            return shown;
        });
        state.PauseTiming();
        leader.shutdown();
        writer.join();
        app.ExitInstance();
        state.ResumeTiming();
        if (!drained) {
            g_flood.clear();
            state.SkipWithError("the list did not show the last line in time");
            return;
        }
    }
}

void BM_FormatLines(benchmark::State& state)
{
    const std::vector<std::vector<uint8_t>> frames = floodFrames();
    for (auto _ : state) {
        cuewatch::MonitorLog log;
        const bool done = timeDrain(g_bare, [&] {
            for (const std::vector<uint8_t>& frame : frames) {
                vell::VLMsg message;
                if (vell::VLMsgCodec::decode(frame, message) != VL_STATUS_SUCCESS)
                    return false;
                for (const VLString& line : cuewatch::leaderMessageLines(message))
                    log.addLine(line);
            }
            return true;
        });
        if (!done) {
            state.SkipWithError("a frame did not decode");
            return;
        }
        benchmark::DoNotOptimize(log.size());
    }
}

// One flood per repetition, each into a new monitor (made outside the timing); the summary
// takes the medians over the repetitions.
BENCHMARK(BM_MonitorFlood)->Iterations(1)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatLines)->Iterations(1)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond);

struct DrainFigures {
    benchsummary::Figure wallMs;
    benchsummary::Figure cpuMs;
};

DrainFigures median(const std::vector<Drain>& drains)
{
    auto mid = [&drains](double Drain::*field) {
        std::vector<double> values;
        for (const Drain& drain : drains)
            values.push_back(drain.*field);
        return benchsummary::median(values);
    };
    return {mid(&Drain::wallMs), mid(&Drain::cpuMs)};
}

void printSummary()
{
    using benchsummary::show;
    if (g_flood.empty() && g_bare.empty())
        return;
    const DrainFigures flood = median(g_flood), bare = median(g_bare);
    std::printf("\n%d selects on loopback into a 1920 x 1080 monitor, medians over %d repetitions:\n", kSelects,
                kRepetitions);
    std::printf("  Cuewatch lists them to the last line: %s, CPU %s (goal: CPU under 5000 ms: %s)\n",
                show(flood.wallMs, "%8.1f ms").c_str(), show(flood.cpuMs, "%8.1f ms").c_str(),
                benchsummary::goals().judge("Cuewatch lists a select flood in under 5000 ms of CPU", benchsummary::verdict(flood.cpuMs, 5000.0)).c_str());
    std::printf("  the lines formatted without the window (peer): %s, CPU %s | CPU ratio %s\n",
                show(bare.wallMs, "%8.1f ms").c_str(), show(bare.cpuMs, "%8.1f ms").c_str(),
                show(flood.cpuMs / bare.cpuMs, "%.1f").c_str());
    std::printf("  noise floor: a 1 ms sleep wakes %.2f ms late at p99\n", benchsummary::sleepOvershootP99Ms());
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen, and with settings of its own: the run touches neither the display nor the
    // user's settings.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir settings;
    ::setenv("VL_REGISTRY_DIR", settings.path().toUtf8().constData(), 0);
    benchsummary::initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    desktop::ensureOffscreenApplication();
    // A case that fails fails the run (the collector tells the goals).
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    printSummary();
    return benchsummary::finish();
}
