// The metronome as the musicians' screen drives it: 120 bpm set through the leader's action 20,
// each beat time-stamped where the window thread handles it, for 5 minutes
// (--metronome-seconds=N shortens the run), beside a bare absolute-deadline sleep loop on the
// same grid in the same run (one run: repetitions do not apply). Reports the drift (mean error of the last 10 s minus that of the
// first 10 s, against the monotonic clock; goal at most 2 ms), the p99 beat-to-beat jitter of
// both (goal: the metronome within 2x the bare loop's) and the process's CPU time per beat.
// The program also runs the flood of selects (selectflood_bench.cpp): --benchmark_filter=Flood\|Bare
// runs it alone.
#include "../../FollowerCore/tests/followertestsupport.h"
#include "selectflood.h"

#include <Cuetaker/cuetakerapp.h>

#include <FollowerCore/advertlistener.h>

#include <Stanzaview/beatwnd.h>

#include <Cantica/songdisplayprofile.h>

#include <Hearth/appconfig.h>
#include <desktop/appmessage.h>
#include <desktop/offscreenapp.h>
#include <vellrt/vlsocket.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using vell::VLString;

constexpr double kInterval = 0.5; // 120 bpm
int g_seconds = 300;

struct Series {
    std::vector<double> beats; // monotonic seconds
    double firstDue = 0;       // when the first beat was due
};
Series g_metronome, g_bare;
double g_cpuMsPerBeat = 0;

// Where the metronome's jitter comes from: each beat is also stamped on the beat thread as it
// posts the beat (slots written by that thread alone, published by the count).
std::vector<double> g_posted;
std::atomic<size_t> g_postedCount{0};

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Stamps each beat as the metronome window's thread takes it from its queue.
class BeatStamp : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == desktop::AppMessageEvent::eventType() &&
            static_cast<desktop::AppMessageEvent*>(event)->message() == stanzaview::BeatWnd::kBeatDueMessage)
            g_metronome.beats.push_back(monotonicSeconds());
        return false;
    }
};

void bareLoop(double start, double end)
{
    for (int n = 1;; ++n) {
        const double due = start + n * kInterval;
        if (due > end)
            return;
        timespec deadline{};
        deadline.tv_sec = time_t(due);
        deadline.tv_nsec = long((due - double(deadline.tv_sec)) * 1e9);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
        }
        g_bare.beats.push_back(monotonicSeconds());
    }
}

void BM_MetronomeAt120(benchmark::State& state)
{
    for (auto _ : state) {
        util::VLAppConfig store(VLString("MetronomeBench"));
        vell::VLTcpSocket probe;
        probe.open();
        probe.bind(VLString("127.0.0.1"), 0);
        store.setRegistryInteger(VLString(followercore::AdvertListener::kSettingsGroup),
                                 VLString(followercore::AdvertListener::kPortSetting), probe.localPort());
        cuetaker::CuetakerApp app(store, VLString("MetronomeBench-{instances}"));
        if (!app.start(cuetaker::CommandLine(), false)) {
            state.SkipWithError("the window could not be made");
            return;
        }
        cuetaker::CuetakerController& controller = app.mainWnd()->controller();
        controller.onLeaderMessage(followertest::addSong("Steady"));
        controller.onLeaderMessage(followertest::action(leadersync::ACTION_SELECT_SONG, 0, 0));
        BeatStamp stamp;
        stanzaview::BeatWnd& beatWnd = app.mainWnd()->header().beat();
        beatWnd.widget()->installEventFilter(&stamp);
        g_metronome.beats.clear();
        g_bare.beats.clear();
        g_posted.assign(size_t(g_seconds) * 2 + 16, 0.0);
        g_postedCount = 0;
        // The window's own listener (a posted message to the window), with a stamp before it.
        beatWnd.manager().setBeatListener([window = beatWnd.windowId()] {
            if (const size_t n = g_postedCount.load(std::memory_order_relaxed); n < g_posted.size()) {
                g_posted[n] = monotonicSeconds();
                g_postedCount.store(n + 1, std::memory_order_release);
            }
            desktop::postAppMessage(window, stanzaview::BeatWnd::kBeatDueMessage, 0, 0);
        });
        const double cpuBefore = benchsummary::processCpuMs();
        controller.onLeaderMessage(followertest::action(leadersync::ACTION_SONG_TEMPO, 0, 120));
        g_metronome.firstDue = beatWnd.manager().nextBeatSeconds();
        const double start = monotonicSeconds();
        g_bare.firstDue = start + kInterval;
        const double end = start + g_seconds;
        std::thread bare(bareLoop, start, end);
        // The window thread waits in its own event loop, as in the program.
        QEventLoop loop;
        QTimer::singleShot(g_seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        bare.join();
        g_cpuMsPerBeat = (benchsummary::processCpuMs() - cpuBefore) / double(std::max<size_t>(1, g_metronome.beats.size()));
        app.mainWnd()->header().beat().widget()->removeEventFilter(&stamp);
        app.stopFollowing();
    }
}
// One run whatever --benchmark_repetitions says: the drift is a figure of the whole run and
// the jitter's p99 is taken over all of its beats, so repetitions would only multiply five
// minutes, and the summary below describes exactly the run that was measured.
BENCHMARK(BM_MetronomeAt120)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Error of each beat against the grid of the first one.
std::vector<double> gridErrors(const Series& series)
{
    std::vector<double> errors;
    if (series.beats.empty())
        return errors;
    const double origin = series.beats.front();
    for (double beat : series.beats) {
        const double n = std::round((beat - origin) / kInterval);
        errors.push_back(beat - origin - n * kInterval);
    }
    return errors;
}

double driftMs(const Series& series)
{
    const std::vector<double> errors = gridErrors(series);
    if (errors.empty())
        return 0;
    const double origin = series.beats.front();
    const double last = series.beats.back();
    double first = 0, late = 0;
    int firstCount = 0, lateCount = 0;
    for (size_t i = 0; i < errors.size(); ++i) {
        if (series.beats[i] - origin < 10.0)
            first += errors[i], ++firstCount;
        if (last - series.beats[i] < 10.0)
            late += errors[i], ++lateCount;
    }
    return (late / std::max(1, lateCount) - first / std::max(1, firstCount)) * 1000.0;
}

double p99JitterMs(const Series& series)
{
    std::vector<double> jitter;
    for (size_t i = 1; i < series.beats.size(); ++i)
        jitter.push_back(std::abs(series.beats[i] - series.beats[i - 1] - kInterval) * 1000.0);
    if (jitter.empty())
        return 0;
    std::sort(jitter.begin(), jitter.end());
    return jitter[std::min(jitter.size() - 1, size_t(double(jitter.size()) * 0.99))];
}

// How late each beat came after its place on the grid of its first due time: p50 and p99 in ms.
std::pair<double, double> latenessMs(const std::vector<double>& beats, double firstDue)
{
    std::vector<double> late;
    for (double beat : beats) {
        const double n = std::max(0.0, std::round((beat - firstDue) / kInterval - 0.25));
        late.push_back((beat - firstDue - n * kInterval) * 1000.0);
    }
    if (late.empty())
        return {0, 0};
    std::sort(late.begin(), late.end());
    return {late[late.size() / 2], late[std::min(late.size() - 1, size_t(double(late.size()) * 0.99))]};
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--metronome-seconds=", 20) == 0)
            g_seconds = std::max(12, std::atoi(argv[i] + 20));
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    // Offscreen, and with settings of its own: the run touches neither the display nor the
    // user's settings, and the display profiles the window loads are written into the same
    // temporary folder.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir settings;
    const QByteArray settingsPath = settings.path().toUtf8();
    ::setenv("VL_REGISTRY_DIR", settingsPath.constData(), 0);
    const std::string profiles = settingsPath.toStdString() + "/Display Profiles";
    QDir().mkpath(QString::fromStdString(profiles));
    cantica::SongDisplayProfile::loadProfileList(VLString(profiles));
    desktop::ensureOffscreenApplication();
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    // A case that fails fails the run (the collector tells the goals).
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();
    selectflood::printSummary();
    benchsummary::Goals& goals = benchsummary::goals();
    if (g_metronome.beats.empty()) {
        const std::string verdict = benchsummary::withoutFigures("BM_MetronomeAt120");
        goals.judge("metronome drift at most 2 ms", verdict);
        goals.judge("metronome p99 jitter at most 2x the bare loop's", verdict);
        return benchsummary::finish();
    }
    const double metronomeJitter = p99JitterMs(g_metronome), bareJitter = p99JitterMs(g_bare);
    std::printf("\nMetronome at 120 bpm for %d s (beats stamped on the window thread):\n", g_seconds);
    std::printf("  metronome: %zu beats, drift %.3f ms (goal <= 2: %s), p99 jitter %.3f ms, CPU %.3f ms per beat\n",
                g_metronome.beats.size(), driftMs(g_metronome),
                goals.judge("metronome drift at most 2 ms", benchsummary::verdict(std::abs(driftMs(g_metronome)), 2.0)).c_str(),
                metronomeJitter, g_cpuMsPerBeat);
    std::printf("  bare absolute-deadline loop: %zu beats, drift %.3f ms, p99 jitter %.3f ms\n", g_bare.beats.size(),
                driftMs(g_bare), bareJitter);
    std::printf("  p99 jitter ratio %.2f (goal <= 2: %s)\n", bareJitter > 0 ? metronomeJitter / bareJitter : 0.0,
                goals.judge("metronome p99 jitter at most 2x the bare loop's",
                            benchsummary::verdict(benchsummary::Figure(metronomeJitter) / bareJitter, 2.0))
                    .c_str());
    const std::vector<double> posted(g_posted.begin(), g_posted.begin() + std::ptrdiff_t(g_postedCount.load()));
    const auto [postedP50, postedP99] = latenessMs(posted, g_metronome.firstDue);
    const auto [handledP50, handledP99] = latenessMs(g_metronome.beats, g_metronome.firstDue);
    const auto [bareP50, bareP99] = latenessMs(g_bare.beats, g_bare.firstDue);
    std::printf("  lateness after the due time, p50 / p99: beat thread posts %.3f / %.3f ms, window thread "
                "handles %.3f / %.3f ms; bare loop wakes %.3f / %.3f ms\n",
                postedP50, postedP99, handledP50, handledP99, bareP50, bareP99);
    std::printf("  noise floor: a 1 ms sleep wakes %.2f ms late at p99\n", benchsummary::sleepOvershootP99Ms());
    return benchsummary::finish();
}
