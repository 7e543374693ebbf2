// A slide change through a display: a text section queued to a RemoteDisplay until the
// projector's reply to it has been read on the display thread, beside a bare setText of the
// projector client to the same kind of projector (the loopback stand-in), in the same run and
// taking turns, so that both meet the same load. Prints, as medians over the repetitions, p50
// and p99 per change and the CPU time of the process per change, then the ratio of the display
// path to the bare request. The display path is broken down into the hand-off (queued until
// the display thread begins to send) and the text section's one transaction, which is also
// timed sent on the calling thread. A second case spaces the changes so that each comes just
// after the display began to draw the preview of the one before.
#include "workertestsupport.h"
#include "stubprojector.h"

#include <Presenter/models/textobjects.h>
#include <Presenter/workers/remotedisplay.h>

#include <Cantica/ui/displayconnection.h>

#include <desktop/offscreenapp.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <figure.h>
#include <goals.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepetitions = 7;
// Fixed, so that every repetition has the same number of changes and no calibration run
// with a handful of changes enters the medians.
constexpr int kChanges = 2000;
// Changes after a pause: a little longer than the display's preview delay.
constexpr auto kSpacing = std::chrono::milliseconds(presenter::RemoteDisplay::kPreviewDelayMs + 1);
constexpr int kSpacedChanges = 200;
constexpr int kSpacedRepetitions = 5;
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
std::vector<Repetition> g_display, g_direct, g_bare, g_spacedDisplay, g_spacedBare;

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
    explicit Samples(int changes)
    {
        change.reserve(size_t(changes));
        handOff.reserve(size_t(changes));
        transaction.reserve(size_t(changes));
    }
    Repetition summary(double cpuSeconds) const
    {
        return {percentiles(change), cpuSeconds * 1e6 / double(change.size()), percentiles(handOff),
                percentiles(transaction)};
    }
};

// The paths of a slide change, each to a stand-in of its own (one serves one connection at a
// time), with the same text section:
//  - queued to a display: from queueing the section to a RemoteDisplay until the reply to it
//    was read on the display thread (the benchmark waits for that before going on; its own
//    wake-up is not part of the change);
//  - the section sent directly: its send (one transaction) on the calling thread, the display
//    path without the hand-off;
//  - bare setText: the section's texts (body, empty header and footer) in one request.
class SlidePaths {
public:
    SlidePaths()
        : display(app, app.store(), Connection(vell::VLString("stub"), vell::VLString("127.0.0.1"), displayed.port()),
                  false)
    {
        displayed.keepRequests(false);
        display.start();
    }
    ~SlidePaths() { display.stop(true); }
    bool connected() const { return direct.client.isConnected() && bare.client.isConnected(); }

    bool queueToDisplay(Samples& into)
    {
        std::unique_lock guard(timed.mutex);
        const int before = timed.answers;
        guard.unlock();
        const auto queued = Clock::now();
        display.queue(*text);
        guard.lock();
        if (!timed.changed.wait_for(guard, std::chrono::seconds(10), [&] { return timed.answers > before; }))
            return false;
        into.handOff.push_back(micros(timed.beganAt - queued));
        into.transaction.push_back(micros(timed.answeredAt - timed.beganAt));
        into.change.push_back(micros(timed.answeredAt - queued));
        return true;
    }
    bool sendDirectly(Samples& into)
    {
        return timedOnCaller(into, [&] { return text->send(direct.client); });
    }
    bool setText(Samples& into)
    {
        return timedOnCaller(into, [&] { return bare.client.setText(kBody, vell::VLString(), vell::VLString()); });
    }

private:
    template <class Request>
    static bool timedOnCaller(Samples& into, Request request)
    {
        const auto begin = Clock::now();
        if (!request())
            return false;
        into.change.push_back(micros(Clock::now() - begin));
        return true;
    }

    presentertest::WorkerPresenter app;
    StubProjector displayed;
    presenter::RemoteDisplay display;
    Peer direct, bare;
    presenter::DisplayObjectRef text{new TimedText};
    TimedText& timed = static_cast<TimedText&>(*text);
};

// Back to back: the three paths take turns within each iteration, so that all of them meet the
// same load of a shared machine.
// Whether a repetition of SlideChanges failed: its goals are missed then.
bool g_slideChangesFailed = false;

void SlideChanges(benchmark::State& state)
{
    SlidePaths paths;
    if (!paths.connected()) {
        g_slideChangesFailed = true;
        state.SkipWithError("no connection");
        return;
    }
    Samples shown(kChanges), sentDirectly(kChanges), bareSetText(kChanges);
    // The process's CPU time per path, the display's counted until the next iteration begins,
    // so that what its thread does after the reply (the row) is counted with it.
    double cpuSeconds[3] = {};
    double displayStart = -1;
    for (auto _ : state) {
        const double now = processCpuSeconds();
        if (displayStart >= 0)
            cpuSeconds[0] += now - displayStart;
        const bool okDirect = paths.sendDirectly(sentDirectly);
        const double next = processCpuSeconds();
        cpuSeconds[1] += next - now;
        const bool okBare = paths.setText(bareSetText);
        displayStart = processCpuSeconds();
        cpuSeconds[2] += displayStart - next;
        if (!okDirect || !okBare || !paths.queueToDisplay(shown)) {
            g_slideChangesFailed = true;
            state.SkipWithError("a change failed");
            return;
        }
    }
    cpuSeconds[0] += processCpuSeconds() - displayStart;
    g_display.push_back(shown.summary(cpuSeconds[0]));
    g_direct.push_back(sentDirectly.summary(cpuSeconds[1]));
    g_bare.push_back(bareSetText.summary(cpuSeconds[2]));
    state.counters["display_p99_us"] = g_display.back().change.p99Us;
    state.counters["bare_p99_us"] = g_bare.back().change.p99Us;
}
BENCHMARK(SlideChanges)->Iterations(kChanges)->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMicrosecond);

// An operator stepping quickly: each change to the display comes just after the display began
// to draw the preview of the one before (it draws once the sends pause), the worst moment. The
// bare request goes out between them, after a pause of its own.
void SpacedSlideChanges(benchmark::State& state)
{
    SlidePaths paths;
    if (!paths.connected()) {
        state.SkipWithError("no connection");
        return;
    }
    Samples shown(kSpacedChanges), bareSetText(kSpacedChanges);
    for (auto _ : state) {
        const auto begin = Clock::now();
        const bool ok = paths.queueToDisplay(shown);
        std::this_thread::sleep_until(begin + kSpacing / 2);
        if (!ok || !paths.setText(bareSetText)) {
            state.SkipWithError("a change failed");
            return;
        }
        std::this_thread::sleep_until(begin + kSpacing);
    }
    g_spacedDisplay.push_back(shown.summary(0));
    g_spacedBare.push_back(bareSetText.summary(0));
    state.counters["display_p99_us"] = g_spacedDisplay.back().change.p99Us;
    state.counters["bare_p99_us"] = g_spacedBare.back().change.p99Us;
}
BENCHMARK(SpacedSlideChanges)
    ->Iterations(kSpacedChanges)
    ->Repetitions(kSpacedRepetitions)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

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

// The display path's parts: the hand-off to the display thread and the transaction.
void printParts(const std::vector<Repetition>& runs)
{
    std::printf("    of which hand-off:   p50 %7.1f us, p99 %7.1f us; transaction: p50 %7.1f us, p99 %7.1f us\n",
                medianOf(runs, [](const Repetition& r) { return r.handOff.p50Us; }),
                medianOf(runs, [](const Repetition& r) { return r.handOff.p99Us; }),
                medianOf(runs, [](const Repetition& r) { return r.transaction.p50Us; }),
                medianOf(runs, [](const Repetition& r) { return r.transaction.p99Us; }));
}

} // namespace

// Printed by the benchmark program's main (playlist_bench.cpp) after every benchmark ran.
void printRemoteDisplaySummary()
{
    if (g_slideChangesFailed || g_display.empty() || g_bare.empty()) {
        const std::string verdict = g_slideChangesFailed ? "missed" : benchsummary::withoutFigures("SlideChanges");
        if (verdict == "missed")
            std::printf("\nSlide changes to a display: failed\n");
        benchsummary::goals().judge("display change p99 within 1.1x the bare setText's", verdict);
        benchsummary::goals().judge("display change p99 within one 60 Hz frame", verdict);
        return;
    }
    std::printf("\nMedians over %d repetitions of %d changes, loopback projector stand-in:\n", kRepetitions,
                kChanges);
    printLine("queued to a display:", g_display);
    printParts(g_display);
    if (!g_direct.empty())
        printLine("text sent directly:", g_direct);
    printLine("bare setText:", g_bare);
    auto ratio = [](const std::vector<Repetition>& shown, const std::vector<Repetition>& bare,
                    double Percentiles::*which) {
        return medianOf(shown, [which](const Repetition& r) { return r.change.*which; })
               / medianOf(bare, [which](const Repetition& r) { return r.change.*which; });
    };
    const double displayP99Us = medianOf(g_display, [](const Repetition& r) { return r.change.p99Us; });
    std::printf("  ratio display / bare: p50 %.2f, p99 %.2f (goal: p99 within 1.1x: %s; a change within one 60 Hz "
                "frame, 16667 us: %s)\n",
                ratio(g_display, g_bare, &Percentiles::p50Us), ratio(g_display, g_bare, &Percentiles::p99Us),
                benchsummary::goals()
                    .judge("display change p99 within 1.1x the bare setText's",
                           benchsummary::verdict(ratio(g_display, g_bare, &Percentiles::p99Us), 1.1))
                    .c_str(),
                benchsummary::goals()
                    .judge("display change p99 within one 60 Hz frame", benchsummary::verdict(displayP99Us, 16667.0))
                    .c_str());
    if (g_spacedDisplay.empty() || g_spacedBare.empty())
        return;
    std::printf("Changes %d ms apart, each just after the display began to draw the preview of the one before,\n"
                "medians over %d repetitions of %d changes:\n",
                int(kSpacing.count()), kSpacedRepetitions, kSpacedChanges);
    auto spacedLine = [](const char* label, const std::vector<Repetition>& runs) {
        std::printf("  %-22s p50 %7.1f us, p99 %7.1f us\n", label,
                    medianOf(runs, [](const Repetition& r) { return r.change.p50Us; }),
                    medianOf(runs, [](const Repetition& r) { return r.change.p99Us; }));
    };
    spacedLine("queued to a display:", g_spacedDisplay);
    printParts(g_spacedDisplay);
    spacedLine("bare setText:", g_spacedBare);
    std::printf("  ratio display / bare: p50 %.2f, p99 %.2f\n",
                ratio(g_spacedDisplay, g_spacedBare, &Percentiles::p50Us),
                ratio(g_spacedDisplay, g_spacedBare, &Percentiles::p99Us));
}
