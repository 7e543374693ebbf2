// A slide change through a display: a text section queued to a RemoteDisplay until the
// projector's reply to it has been read on the display thread, beside a bare setText of the
// projector client to the same kind of projector (the loopback stand-in), in the same run and
// taking turns, so that both meet the same load. Prints, as medians over the repetitions, p50
// and p99 per change and the CPU time of the process per change, then the ratio of the display
// path to the bare request. The display path is broken down into the hand-off (queued until
// the display thread begins to send) and the text section's one transaction, which is also
// timed sent on the calling thread.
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
// Fixed, so that every repetition has the same number of changes and no calibration run
// with a handful of changes enters the medians.
constexpr int kChanges = 2000;
const vell::VLString kBody("Amazing grace, how sweet the sound\nThat saved a wretch like me");

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double micros(Clock::duration span) { return std::chrono::duration<double, std::micro>(span).count(); }

struct Percentiles {
    double p50Us = 0, p99Us = 0;
};

Percentiles percentiles(std::vector<double> us)
{
    if (us.empty())
        return {};
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

struct Repetition {
    Percentiles change;
    double cpuUs = 0;
    Percentiles handOff, transaction; // the display path's parts
};
std::vector<Repetition> g_display, g_direct, g_bare;

// A text section that notes, on the thread that sends it, when its send began and when the
// projector's reply to it had been read.
class TimedText : public presenter::TextDisplayObject {
public:
    TimedText() : TextDisplayObject({}, presenter::kFormatSong, kBody, vell::VLString(), vell::VLString()) {}
    bool send(cantica::DisplayConnection& connection) const override
    {
        const auto began = Clock::now();
        const bool sent = TextDisplayObject::send(connection);
        const auto answered = Clock::now();
        {
            std::lock_guard guard(mutex);
            beganAt = began;
            answeredAt = answered;
            ++answers;
        }
        changed.notify_all();
        return sent;
    }
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable int answers = 0;
    mutable Clock::time_point beganAt, answeredAt;
};

// One stand-in and one client connected to it.
struct Peer {
    StubProjector projector;
    cantica::DisplayConnection client;
    Peer()
    {
        projector.keepRequests(false);
        client.connect(vell::VLString("127.0.0.1"), projector.port());
    }
};

// The timings of one path over one repetition.
struct Samples {
    std::vector<double> change, handOff, transaction;
    Samples()
    {
        change.reserve(kChanges);
        handOff.reserve(kChanges);
        transaction.reserve(kChanges);
    }
};

// The three paths take turns within each iteration, so that all of them meet the same load of
// a shared machine; each path has a stand-in of its own (one serves one connection at a time).
//  - queued to a display: from queueing the text section to a RemoteDisplay until the reply to
//    it was read on the display thread (the benchmark waits for that before going on; its own
//    wake-up is not part of the change);
//  - the same section sent directly: its send (one transaction) on the calling thread, the
//    display path without the hand-off;
//  - bare setText: the section's texts (body, empty header and footer) in one request.
void SlideChanges(benchmark::State& state)
{
    presentertest::FakePresenter app;
    StubProjector displayed;
    displayed.keepRequests(false);
    presenter::RemoteDisplay display(app, app.store(), Connection(vell::VLString("stub"), vell::VLString("127.0.0.1"),
                                                                  displayed.port()), false);
    display.start();
    Peer direct, bare;
    if (!direct.client.isConnected() || !bare.client.isConnected()) {
        state.SkipWithError("no connection");
        return;
    }
    presenter::DisplayObjectRef text(new TimedText);
    auto& timed = static_cast<TimedText&>(*text);
    Samples shown, sentDirectly, bareSetText;
    double cpuSeconds[3] = {};

    auto queuedToDisplay = [&] {
        std::unique_lock guard(timed.mutex);
        const int before = timed.answers;
        guard.unlock();
        const auto queued = Clock::now();
        display.queue(*text);
        guard.lock();
        if (!timed.changed.wait_for(guard, std::chrono::seconds(10), [&] { return timed.answers > before; }))
            return false;
        shown.handOff.push_back(micros(timed.beganAt - queued));
        shown.transaction.push_back(micros(timed.answeredAt - timed.beganAt));
        shown.change.push_back(micros(timed.answeredAt - queued));
        return true;
    };
    auto timedOnCaller = [](std::vector<double>& into, auto request) {
        const auto begin = Clock::now();
        if (!request())
            return false;
        into.push_back(micros(Clock::now() - begin));
        return true;
    };
    auto sendDirectly = [&] { return timedOnCaller(sentDirectly.change, [&] { return text->send(direct.client); }); };
    auto setText = [&] {
        return timedOnCaller(bareSetText.change,
                             [&] { return bare.client.setText(kBody, vell::VLString(), vell::VLString()); });
    };

    // The process's CPU time per path, the display's counted until the next iteration begins,
    // so that what its thread does after the reply (the preview, the row) is counted with it.
    double displayStart = -1;
    for (auto _ : state) {
        double now = processCpuSeconds();
        if (displayStart >= 0)
            cpuSeconds[0] += now - displayStart;
        const bool okDirect = sendDirectly();
        double next = processCpuSeconds();
        cpuSeconds[1] += next - now;
        const bool okBare = setText();
        displayStart = processCpuSeconds();
        cpuSeconds[2] += displayStart - next;
        if (!okDirect || !okBare || !queuedToDisplay()) {
            state.SkipWithError("a change failed");
            break;
        }
    }
    cpuSeconds[0] += processCpuSeconds() - displayStart;
    display.stop(true);
    if (shown.change.size() != size_t(kChanges))
        return;
    auto keep = [](std::vector<Repetition>& into, Samples& samples, double cpu) {
        into.push_back({percentiles(std::move(samples.change)), cpu * 1e6 / kChanges,
                        percentiles(std::move(samples.handOff)), percentiles(std::move(samples.transaction))});
    };
    keep(g_display, shown, cpuSeconds[0]);
    keep(g_direct, sentDirectly, cpuSeconds[1]);
    keep(g_bare, bareSetText, cpuSeconds[2]);
    state.counters["display_p99_us"] = g_display.back().change.p99Us;
    state.counters["bare_p99_us"] = g_bare.back().change.p99Us;
}

BENCHMARK(SlideChanges)->Iterations(kChanges)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);

template <class Field>
double medianOf(const std::vector<Repetition>& runs, Field field)
{
    std::vector<double> values;
    for (const Repetition& r : runs)
        values.push_back(field(r));
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void printLine(const char* label, const std::vector<Repetition>& runs)
{
    std::printf("  %-22s p50 %7.1f us, p99 %7.1f us, CPU %6.1f us per change\n", label,
                medianOf(runs, [](const Repetition& r) { return r.change.p50Us; }),
                medianOf(runs, [](const Repetition& r) { return r.change.p99Us; }),
                medianOf(runs, [](const Repetition& r) { return r.cpuUs; }));
}

} // namespace

// Printed by the benchmark program's main (playlist_bench.cpp) after every benchmark ran.
void printRemoteDisplaySummary()
{
    if (g_display.empty() || g_bare.empty())
        return;
    std::printf("\nMedians over %d repetitions of %d changes, loopback projector stand-in:\n", kRepetitions,
                kChanges);
    printLine("queued to a display:", g_display);
    std::printf("    of which hand-off:   p50 %7.1f us, p99 %7.1f us; transaction: p50 %7.1f us, p99 %7.1f us\n",
                medianOf(g_display, [](const Repetition& r) { return r.handOff.p50Us; }),
                medianOf(g_display, [](const Repetition& r) { return r.handOff.p99Us; }),
                medianOf(g_display, [](const Repetition& r) { return r.transaction.p50Us; }),
                medianOf(g_display, [](const Repetition& r) { return r.transaction.p99Us; }));
    if (!g_direct.empty())
        printLine("text sent directly:", g_direct);
    printLine("bare setText:", g_bare);
    auto ratio = [](double Percentiles::*which) {
        return medianOf(g_display, [which](const Repetition& r) { return r.change.*which; })
               / medianOf(g_bare, [which](const Repetition& r) { return r.change.*which; });
    };
    std::printf("  ratio display / bare: p50 %.2f, p99 %.2f (goal: p99 within 1.1x; a change within one 60 Hz "
                "frame, 16667 us)\n",
                ratio(&Percentiles::p50Us), ratio(&Percentiles::p99Us));
}
