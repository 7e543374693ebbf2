// The leader's fan-out to 30 followers on loopback: the select pair (actions 3 and 20) and a
// 4 KB update-song message, timed from broadcast() to receipt at every follower, beside a
// bare ping of the same frames written straight to 30 plain loopback sockets in the same run;
// and a new follower's full sync of 30 songs (a fresh snapshot each time). Reports per case
// the medians over repetitions of p50, p99 and process CPU time per iteration, then the
// ratios to the bare ping and the machine's noise floor.
#include "ownerqueue.h"
#include "testfollower.h"

#include <LeaderSync/followermanager.h>
#include <LeaderSync/leaderprotocol.h>

#include <vellrt/vlmsgcodec.h>
#include <vellrt/vlsocket.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace leadersync;

constexpr int kFollowers = 30;
constexpr int kSongs = 30;
// measure() also runs for the library's shorter sizing runs, so median() keeps just the last this
// many entries.
constexpr int kRepetitions = 5;

// CPU time of the whole process, so the threads of the server, the followers and the bare readers
// count as well as the one that measures.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // 2 s and 500000000 ns give 2.5.
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// What one call of measure() found, in microseconds.
struct Run {
    double p50Us;
    double p99Us;
    double cpuUsPerIteration;
};

// measure() appends here and main() reads after the benchmarks have run. A vector stays empty when
// its case was filtered out or failed.
std::vector<Run> g_select, g_update, g_bareSelect, g_bareUpdate, g_sync;

// Sorts its own copy, so the caller's order stays. Takes the value at index floor(n * p), capped
// at the last: 100 values at 0.5 give index 50, 10 values at 0.99 give index 9, the largest.
// values must not be empty, or size() - 1 wraps around.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

// Counts receipts and wakes the waiting benchmark thread when all have come.
class Arrivals {
public:
    // Starts a new round. Call it before the first byte is sent: an arrival counted before the
    // reset would be lost and wait() would run into its time limit.
    void expect(int count)
    {
        std::lock_guard guard(m_mutex);
        m_expected = count;
        m_count = 0;
    }
    void arrived()
    {
        std::lock_guard guard(m_mutex);
        // Equality, not >=, so the time is taken once per round and a surplus arrival cannot move
        // it.
        if (++m_count == m_expected) {
            m_last = Clock::now();
            m_done.notify_all();
        }
    }
    // Gives the time of the last arrival rather than of this thread's wake-up, so scheduling delay
    // here does not enter the latency. False after 10 seconds, with last left as it was.
    bool wait(Clock::time_point& last)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is checked before sleeping, so a round that was complete before wait()
        // began returns at once.
        if (!m_done.wait_for(lock, std::chrono::seconds(10), [this] { return m_count >= m_expected; }))
            return false;
        last = m_last;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_expected = 0;
    int m_count = 0;
    Clock::time_point m_last;
};

// Times each iteration's fan-out and records the repetition.
template <class Iteration>
void measure(benchmark::State& state, std::vector<Run>& runs, Iteration iteration)
{
    // One entry per iteration; the percentiles are taken within a run, the medians later across
    // runs.
    std::vector<double> latenciesUs;
    // Read outside the loop, so the CPU figure also covers work between the timed stretches, such
    // as clearing the followers.
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        double us = 0;
        // A failed iteration drops the whole run: nothing is added to runs. A range-based
        // benchmark loop does not end by itself after SkipWithError, hence the return.
        if (!iteration(us)) {
            state.SkipWithError("a follower did not receive in time");
            return;
        }
        latenciesUs.push_back(us);
    }
    // The CPU share is the total divided by the iterations: 0.03 s over 100 iterations is 300 us.
    const Run run{percentile(latenciesUs, 0.5), percentile(latenciesUs, 0.99),
                  (processCpuSeconds() - cpuStart) * 1e6 / double(latenciesUs.size())};
    // Sizing runs are stored too and come first, which median() relies on.
    runs.push_back(run);
    state.counters["p50_us"] = run.p50Us;
    state.counters["p99_us"] = run.p99Us;
    state.counters["cpu_us/iter"] = run.cpuUsPerIteration;
}

FollowerManagerOptions benchOptions()
{
    FollowerManagerOptions options;
    options.host = "127.0.0.1";
    // Port 0 lets the system pick a free port; the followers read it back through manager.port().
    options.port = 0;
    options.advertise = false;
    // 32 places, so the 30 followers of a fan-out do not fill the server.
    options.maxFollowers = kFollowers + 2;
    return options;
}

// A leader with 30 admitted followers; the benchmark's thread is the owner's thread.
struct FanOut {
    // Connects the followers and returns once they are admitted, so no joining falls into the
    // measured loop. The snapshot is empty because only the fan-out is timed here.
    FanOut()
        : manager(benchOptions(), [this](std::function<void()> task) { return owner.post(std::move(task)); },
                  [] { return std::make_shared<const SyncSnapshot>(); })
    {
        manager.start();
        for (int i = 0; i < kFollowers; ++i) {
            followers.push_back(std::make_unique<TestFollower>(manager.port()));
            // Runs for what the follower receives, including heartbeats and the sync. The filter
            // on lastAction counts just the message that closes a step.
            followers.back()->setOnMessage([this](const vell::VLMsg& message) {
                if (LeaderMessageReader(message).action() == lastAction)
                    arrivals.arrived();
            });
        }
        // Admission happens in tasks the server posts to owner, so this thread has to run them
        // while it waits. followerCount() rises only on admission, not on connecting.
        owner.runUntil([this] { return manager.followerCount() == size_t(kFollowers); });
    }
    // Ends the follower connections before the members they report to are destroyed.
    ~FanOut() { manager.stop(); }

    // One step: broadcast, wait for the last follower, then clear what was received. last must be
    // the action of the final message broadcast sends, and it must be sent once per step, or the
    // count of 30 is reached early.
    template <class Broadcast>
    bool iteration(double& us, int32_t last, Broadcast broadcast)
    {
        lastAction = last;
        // Armed before the clock starts and before anything is sent, since the first follower may
        // answer while broadcast() still runs.
        arrivals.expect(kFollowers);
        const auto begin = Clock::now();
        broadcast();
        Clock::time_point end;
        if (!arrivals.wait(end))
            return false;
        us = std::chrono::duration<double, std::micro>(end - begin).count();
        // Done after end is known, so it adds nothing to the latency; without it the received
        // messages would pile up over the iterations.
        for (auto& follower : followers)
            follower->clear();
        return true;
    }

    // The order of these members matters: the callbacks of manager and followers use owner,
    // arrivals and lastAction, which are declared first and so destroyed last.
    leadertest::OwnerQueue owner;
    Arrivals arrivals;
    std::atomic<int32_t> lastAction{0};
    FollowerManager manager;
    std::vector<std::unique_ptr<TestFollower>> followers;
};

vell::VLString updateText()
{
    // About 4 KB as UTF-8 with the message around it.
    return vell::VLString(std::u16string(4000, u'a'));
}

// The songs go round: i = 1 selects 1, i = 30 selects 0. Followers get their messages in order, so
// the arrival of the tempo message shows that the selection came before it.
void SelectPair(benchmark::State& state)
{
    FanOut fan;
    int32_t i = 0;
    measure(state, g_select, [&](double& us) {
        ++i;
        return fan.iteration(us, ACTION_SONG_TEMPO, [&] {
            fan.manager.broadcast(buildLeaderMessage(ACTION_SELECT_SONG, i % kSongs, i % kSongs));
            fan.manager.broadcast(buildLeaderMessage(ACTION_SONG_TEMPO, i % kSongs, 120));
        });
    });
}

// The text is made once, but building and encoding the message are part of the timed step. The
// bare counterpart sends bytes encoded beforehand.
void UpdateSong4KB(benchmark::State& state)
{
    FanOut fan;
    const vell::VLString text = updateText();
    measure(state, g_update, [&](double& us) {
        return fan.iteration(us, ACTION_UPDATE_SONG,
                             [&] { fan.manager.broadcast(buildUpdateSong(3, text)); });
    });
}

// The same frames written by one thread straight to 30 plain loopback sockets, each read
// whole by its own thread.
void barePing(benchmark::State& state, std::vector<Run>& runs, const std::vector<uint8_t>& bytes)
{
    // Connecting and accepting alternate on this one thread: the system completes a connection to
    // a listening socket before accept() is called. With one connection pending at a time, sender
    // i belongs to receiver i.
    vell::VLTcpSocket listener;
    listener.listen("127.0.0.1", 0);
    std::vector<std::unique_ptr<vell::VLTcpSocket>> senders, receivers;
    for (int i = 0; i < kFollowers; ++i) {
        senders.push_back(std::make_unique<vell::VLTcpSocket>());
        senders.back()->connect("127.0.0.1", listener.localPort());
        receivers.push_back(std::make_unique<vell::VLTcpSocket>());
        listener.accept(*receivers.back(), 5000);
    }
    Arrivals arrivals;
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (auto& receiver : receivers) {
        readers.emplace_back([&, socket = receiver.get()] {
            // As long as one whole round, so a reader reports once per round however the bytes are
            // split on the way.
            std::vector<uint8_t> in(bytes.size());
            while (!stop && socket->receiveAll(in.data(), in.size()) == VL_STATUS_SUCCESS)
                arrivals.arrived();
        });
    }
    measure(state, runs, [&](double& us) {
        // Same order as in FanOut::iteration(): arm the count, read the clock, then send.
        arrivals.expect(kFollowers);
        const auto begin = Clock::now();
        for (auto& sender : senders) {
            // A failed send ends the run at once instead of waiting ten seconds for arrivals that
            // cannot come.
            if (sender->send(bytes.data(), bytes.size()) != VL_STATUS_SUCCESS)
                return false;
        }
        Clock::time_point end;
        if (!arrivals.wait(end))
            return false;
        us = std::chrono::duration<double, std::micro>(end - begin).count();
        return true;
    });
    // The flag alone does not wake a reader blocked in receiveAll(); the shutdown does. The joins
    // must come before arrivals, stop and the sockets go out of scope, as the readers use them by
    // reference or pointer.
    stop = true;
    for (auto& receiver : receivers)
        receiver->shutdown();
    for (auto& reader : readers)
        reader.join();
}

// Joins the encoded messages into one buffer, in order, so a pair goes out in a single send.
std::vector<uint8_t> frames(const std::vector<vell::VLMsg>& messages)
{
    std::vector<uint8_t> bytes;
    for (const vell::VLMsg& message : messages) {
        const auto frame = vell::VLMsgCodec::encode(message);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// The song number stays at 1 here; the leader's case makes two broadcasts where this one makes a
// single send per socket.
void BareSelectPair(benchmark::State& state)
{
    barePing(state, g_bareSelect,
             frames({buildLeaderMessage(ACTION_SELECT_SONG, 1, 1), buildLeaderMessage(ACTION_SONG_TEMPO, 1, 120)}));
}

void BareUpdateSong4KB(benchmark::State& state)
{
    // The same arguments as in UpdateSong4KB, so both cases carry the same frame.
    barePing(state, g_bareUpdate, frames({buildUpdateSong(3, updateText())}));
}

// Times a join from before the connection is made to the last message of the sync, with one new
// follower per iteration.
void FullSync30Songs(benchmark::State& state)
{
    SyncSnapshot leaderState;
    for (int i = 0; i < kSongs; ++i)
        leaderState.songs.push_back({std::make_shared<const vell::VLString>(updateText()), i % 3, 100 + i});
    leaderState.selectedSong = 4;
    leadertest::OwnerQueue owner;
    // The source copies leaderState at each call, so the cost of making a snapshot is part of the
    // figure.
    FollowerManager manager(
        benchOptions(), [&owner](std::function<void()> task) { return owner.post(std::move(task)); },
        [&leaderState] { return std::make_shared<const SyncSnapshot>(leaderState); });
    manager.start();
    // A dry run over the same state counts the messages of a full sync. The visitor must return
    // true to go on, which ++syncLength > 0 does from the first message.
    size_t syncLength = 0;
    forEachSyncMessage(leaderState, [&syncLength](const vell::VLMsg&) { return ++syncLength > 0; });
    measure(state, g_sync, [&](double& us) {
        // Drops the cached snapshot; otherwise the second and later followers would be served from
        // the first one's.
        manager.invalidateSnapshot();
        const auto begin = Clock::now();
        TestFollower follower(manager.port());
        // This thread is the owner: it must run the admission task here, or the follower would
        // wait until its join timeout.
        if (!owner.runUntil([&] { return follower.count() >= syncLength; }))
            return false;
        // Uses the receipt time stored with the last message, not the moment runUntil() noticed
        // it.
        us = std::chrono::duration<double, std::micro>(follower.received().back().at - begin).count();
        return true;
    });
    manager.stop();
}

// Real time decides the iteration count, because the measuring thread mostly sleeps while others
// work and its own CPU time would say little.
BENCHMARK(SelectPair)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BareSelectPair)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateSong4KB)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BareUpdateSong4KB)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FullSync30Songs)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The medians of a case; a Figure can be without a value, unlike the doubles in Run.
struct RunFigures {
    benchsummary::Figure p50Us;
    benchsummary::Figure p99Us;
    benchsummary::Figure cpuUsPerIteration;
};

// The median of each figure over the repetitions (the shorter sizing runs left out); none when
// the case did not run.
RunFigures median(std::vector<Run> runs)
{
    // Collects one field over the runs, chosen by member pointer, so the three figures are reduced
    // alike and independently: they need not come from the same run.
    auto mid = [&runs](double Run::*field) {
        std::vector<double> values;
        for (const Run& r : runs)
            values.push_back(r.*field);
        return benchsummary::median(values);
    };
    // Sizing runs stand in front, so the surplus is cut there: of 8 runs the first 3 go.
    if (runs.size() > size_t(kRepetitions))
        runs.erase(runs.begin(), runs.end() - kRepetitions);
    return RunFigures{mid(&Run::p50Us), mid(&Run::p99Us), mid(&Run::cpuUsPerIteration)};
}

void printPair(const char* name, const std::vector<Run>& leaderRuns, const std::vector<Run>& bareRuns)
{
    using benchsummary::show;
    // Both empty means the pair was filtered out or failed, and no line is printed. With one side
    // present the other's figures are none.
    if (leaderRuns.empty() && bareRuns.empty())
        return;
    const RunFigures leader = median(leaderRuns), bare = median(bareRuns);
    std::printf("  %-14s step to the last of %d followers: p50 %s, p99 %s, CPU %s | bare ping: p50 %s, p99 %s, "
                "CPU %s | p99 ratio %s (goal: p99 under 10000 us and ratio under 5: %s)\n",
                name, kFollowers, show(leader.p50Us, "%7.1f us").c_str(), show(leader.p99Us, "%7.1f us").c_str(),
                show(leader.cpuUsPerIteration, "%7.1f us").c_str(), show(bare.p50Us, "%7.1f us").c_str(),
                show(bare.p99Us, "%7.1f us").c_str(), show(bare.cpuUsPerIteration, "%7.1f us").c_str(),
                show(leader.p99Us / bare.p99Us, "%.2f").c_str(),
                benchsummary::goals().judge(std::string(name) + ": p99 under 10000 us and under 5x the bare ping", benchsummary::verdict({{leader.p99Us, 10000.0}, {leader.p99Us / bare.p99Us, 5.0}})).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    benchsummary::initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A case that fails fails the run (the collector tells the goals).
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    // When cases are only listed nothing has run, so there are no medians to print.
    if (benchsummary::listing())
        return 0;
    std::printf("\nMedians over repetitions, %d followers on loopback (CPU: the whole process per iteration):\n",
                kFollowers);
    printPair("select pair", g_select, g_bareSelect);
    printPair("update 4 KB", g_update, g_bareUpdate);
    // The sync has no bare counterpart and no goal. The check also guards the value() calls below,
    // which need figures that exist.
    if (!g_sync.empty()) {
        const RunFigures sync = median(g_sync);
        std::printf("  full sync of %d songs (fresh snapshot): p50 %.1f us, p99 %.1f us, CPU %.1f us\n", kSongs,
                    sync.p50Us.value(), sync.p99Us.value(), sync.cpuUsPerIteration.value());
    }
    std::printf("  noise floor: a 1 ms sleep wakes %.2f ms late at p99\n", benchsummary::sleepOvershootP99Ms());
    return benchsummary::finish();
}
