// A leader that floods the musicians' screen: 100,000 selects (about 2 MB) after three songs,
// written at once on loopback to Cuetaker as it runs (its leader listener, its window thread,
// its song set and song window), timed from the first byte written until the screen shows the
// last select; beside a bare loopback transfer of the same bytes to a thread that only reads
// them, in the same run. Reports the medians over repetitions of the time to drain and of the
// process's CPU time (the leader's writing included in both). Goal: the flood drained within
// 1 s (it took minutes when each select was laid out in turn).
#include "selectflood.h"

#include "../../FollowerCore/tests/followertestsupport.h"

#include <Cuetaker/cuetakerapp.h>

#include <FollowerCore/advertlistener.h>

#include <Hearth/appconfig.h>
#include <desktop/offscreenapp.h>
#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlsocket.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace selectflood {

namespace {

using vell::VLString;

constexpr int kSelects = 100000;
constexpr int kRepetitions = 5;
constexpr int kWaitMs = 60000;

struct Drain {
    double wallMs = 0;
    double cpuMs = 0;
};
std::vector<Drain> g_flood, g_bare;
size_t g_bytes = 0;

/* Three songs, the selects (of the first and the third song only) and a last select of the
 * second song: the screen shows the second song only once it has taken the last message. */
std::vector<uint8_t> floodBytes()
{
    std::vector<uint8_t> bytes;
    auto add = [&bytes](const vell::VLMsg& message) {
        const std::vector<uint8_t> frame = vell::VLMsgCodec::encode(message);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    };
    for (const char* title : {"Opening", "Offering", "Closing"})
        add(followertest::addSong(title));
    for (int32_t i = 0; i < kSelects; ++i)
        add(followertest::action(leadersync::ACTION_SELECT_SONG, (i % 2) * 2, (i % 2) * 2));
    add(followertest::action(leadersync::ACTION_SELECT_SONG, 1, 1));
    return bytes;
}

/* Times one drain: from now until done() holds, waiting with wait(). */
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

void BM_SelectFlood(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = floodBytes();
    g_bytes = bytes.size();
    for (auto _ : state) {
        state.PauseTiming();
        util::VLAppConfig store(VLString("SelectFloodBench"));
        // No discovery service: the leader is announced by hand.
        vell::VLTcpSocket probe;
        probe.open();
        probe.bind(VLString("127.0.0.1"), 0);
        store.setRegistryInteger(VLString(followercore::AdvertListener::kSettingsGroup),
                                 VLString(followercore::AdvertListener::kPortSetting), probe.localPort());
        cuetaker::CuetakerApp app(store, VLString("SelectFloodBench-{instances}"));
        vell::VLTcpSocket server;
        if (!app.start(cuetaker::CommandLine(), false) ||
            server.listen(VLString("127.0.0.1"), 0) != VL_STATUS_SUCCESS) {
            state.SkipWithError("the follower or the leader's socket could not be made");
            return;
        }
        app.leaders().onLeaderAdded(Connection(VLString("leader-pc"), VLString("127.0.0.1"), server.localPort()));
        vell::VLTcpSocket leader;
        if (!desktop::processEventsUntil([&] { return server.accept(leader, 10) == VL_STATUS_SUCCESS; }, kWaitMs)) {
            state.SkipWithError("the follower did not connect");
            return;
        }
        state.ResumeTiming();
        std::atomic<bool> written{false};
        std::thread writer;
        const followercore::FollowerSongSet& set = app.songSet();
        const bool drained = timeDrain(g_flood, [&] {
            writer = std::thread([&] { written = leader.send(bytes.data(), bytes.size()) == VL_STATUS_SUCCESS; });
            return desktop::processEventsUntil([&] { return written && set.displayedIndex() == 1; }, kWaitMs);
        });
        state.PauseTiming();
        leader.shutdown();
        writer.join();
        app.stopFollowing();
        state.ResumeTiming();
        if (!drained) {
            g_flood.clear();
            state.SkipWithError("the screen did not show the last select in time");
            return;
        }
    }
}

void BM_BareTransfer(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = floodBytes();
    g_bytes = bytes.size();
    for (auto _ : state) {
        vell::VLTcpSocket server, sender, receiver;
        server.listen(VLString("127.0.0.1"), 0);
        sender.connect(VLString("127.0.0.1"), server.localPort());
        if (server.accept(receiver, 5000) != VL_STATUS_SUCCESS) {
            state.SkipWithError("no loopback connection");
            return;
        }
        std::vector<uint8_t> in(bytes.size());
        std::atomic<bool> received{false};
        std::thread reader;
        const bool drained = timeDrain(g_bare, [&] {
            reader = std::thread([&] { received = receiver.receiveAll(in.data(), in.size()) == VL_STATUS_SUCCESS; });
            const bool sent = sender.send(bytes.data(), bytes.size()) == VL_STATUS_SUCCESS;
            reader.join();
            return sent && received;
        });
        if (!drained) {
            state.SkipWithError("the bytes did not arrive");
            return;
        }
    }
}

// One flood per repetition: each starts a new screen (set up outside the timing) and the
// summary takes the medians over the repetitions.
BENCHMARK(BM_SelectFlood)->Iterations(1)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTransfer)->Iterations(1)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond);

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

} // namespace

void printSummary()
{
    using benchsummary::show;
    if (g_flood.empty() && g_bare.empty())
        return;
    const DrainFigures flood = median(g_flood), bare = median(g_bare);
    std::printf("\n%d selects after three songs (%zu bytes) on loopback, medians over %d repetitions:\n", kSelects,
                g_bytes, kRepetitions);
    std::printf("  Cuetaker drains them to the last select: %s, CPU %s (goal: within 1000 ms: %s)\n",
                show(flood.wallMs, "%8.1f ms").c_str(), show(flood.cpuMs, "%8.1f ms").c_str(),
                benchsummary::goals().judge("Cuetaker drains a select flood within 1000 ms", benchsummary::verdict(flood.wallMs, 1000.0)).c_str());
    std::printf("  bare loopback transfer (peer):           %s, CPU %s | ratio %s\n", show(bare.wallMs, "%8.1f ms").c_str(),
                show(bare.cpuMs, "%8.1f ms").c_str(), show(flood.wallMs / bare.wallMs, "%.1f").c_str());
    std::printf("  noise floor: a 1 ms sleep wakes %.2f ms late at p99\n", benchsummary::sleepOvershootP99Ms());
}

} // namespace selectflood
