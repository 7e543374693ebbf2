// A slide change through a display: a text section queued to a RemoteDisplay until the
// projector's reply to it has come back on the display thread, beside a bare setText of the
// projector client to the same kind of projector (the loopback stand-in), in the same run.
// Prints, as medians over the repetitions, p50 and p99 per change and the CPU time of the
// process per change, then the ratio of the display path to the bare request.
#include "presentertestsupport.h"
#include "stubprojector.h"

#include <Presenter/models/textobjects.h>
#include <Presenter/workers/remotedisplay.h>

#include <Cantica/ui/displayconnection.h>

#include <desktop/offscreenapp.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepetitions = 7;
const vell::VLString kBody("Amazing grace, how sweet the sound\nThat saved a wretch like me");

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Repetition {
    double p50Us, p99Us, cpuUs;
};
std::vector<Repetition> g_display, g_bare;

// Times each change and keeps the repetition's percentiles and CPU time per change.
template <class Change>
void measure(benchmark::State& state, std::vector<Repetition>& into, Change change)
{
    std::vector<double> us;
    const double cpuStart = cpuSeconds();
    for (auto _ : state) {
        const auto begin = Clock::now();
        if (!change()) {
            state.SkipWithError("change failed");
            return;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    }
    const double cpuUs = (cpuSeconds() - cpuStart) * 1e6 / double(us.size());
    std::sort(us.begin(), us.end());
    into.push_back({us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)], cpuUs});
    state.counters["p99_us"] = into.back().p99Us;
}

// A text section that tells the benchmark when its send has been answered.
class TimedText : public presenter::TextDisplayObject {
public:
    TimedText() : TextDisplayObject({}, presenter::kFormatSong, kBody, vell::VLString(), vell::VLString()) {}
    bool send(cantica::DisplayConnection& connection) const override
    {
        const bool sent = TextDisplayObject::send(connection);
        std::lock_guard guard(mutex);
        ++answered;
        changed.notify_all();
        return sent;
    }
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable int answered = 0;
};

void QueuedToDisplay(benchmark::State& state)
{
    presentertest::FakePresenter app;
    StubProjector projector;
    projector.keepRequests(false);
    presenter::RemoteDisplay display(app, app.store(), Connection(vell::VLString("stub"), vell::VLString("127.0.0.1"),
                                                                  projector.port()), false);
    display.start();
    presenter::DisplayObjectRef text(new TimedText);
    auto& timed = static_cast<TimedText&>(*text);
    measure(state, g_display, [&] {
        std::unique_lock guard(timed.mutex);
        const int before = timed.answered;
        guard.unlock();
        display.queue(*text);
        guard.lock();
        return timed.changed.wait_for(guard, std::chrono::seconds(10), [&] { return timed.answered > before; });
    });
    display.stop(true);
}

void BareSetText(benchmark::State& state)
{
    StubProjector projector;
    projector.keepRequests(false);
    cantica::DisplayConnection client;
    if (!client.connect(vell::VLString("127.0.0.1"), projector.port())) {
        state.SkipWithError("no connection");
        return;
    }
    measure(state, g_bare, [&] { return client.setText(kBody, 0); });
}

BENCHMARK(QueuedToDisplay)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BareSetText)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);

Repetition median(std::vector<Repetition> runs)
{
    auto mid = [&runs](double Repetition::*field) {
        std::vector<double> values;
        for (const Repetition& r : runs)
            values.push_back(r.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {mid(&Repetition::p50Us), mid(&Repetition::p99Us), mid(&Repetition::cpuUs)};
}

} // namespace

// Printed by the benchmark program's main (playlist_bench.cpp) after every benchmark ran.
void printRemoteDisplaySummary()
{
    if (g_display.empty() || g_bare.empty())
        return;
    const Repetition shown = median(g_display), bare = median(g_bare);
    std::printf("\nMedians over %d repetitions, loopback projector stand-in:\n", kRepetitions);
    std::printf("  queued to a display:  p50 %7.1f us, p99 %7.1f us, CPU %6.1f us per change\n", shown.p50Us,
                shown.p99Us, shown.cpuUs);
    std::printf("  bare setText:         p50 %7.1f us, p99 %7.1f us, CPU %6.1f us per change\n", bare.p50Us,
                bare.p99Us, bare.cpuUs);
    std::printf("  ratio display / bare: p99 %.2f (goal: within 1.1x; a change within one 60 Hz frame, 16667 us)\n",
                shown.p99Us / bare.p99Us);
}
