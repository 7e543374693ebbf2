// Going live: the transaction of a live text step (three texts and four region fonts) sent by
// Beamlink over loopback
//   - through the command core: from the transaction sent, through its receipt and the 1080p
//     frame rendered, to the reply back, beside the renderer alone applying the same change to
//     the same status, and beside the way alone: the same transaction answered without
//     drawing, which is what the three threads' wake-ups, loopback and the messages cost on
//     this machine;
//   - through the output window (offscreen): from the request sent to the window painted,
//     beside the command core's figure.
// All in the same run. Latencies are wall-clock per step (a step crosses three threads). The
// paths take turns within each iteration, so that all meet the same load of a shared machine;
// each repetition has a fixed number of steps, and the summary gives the medians over the
// repetitions of each one's p50 and p99. Goals: the command core's
// p99 under 16.7 ms and at most 1.5x the renderer alone; the window's p99 under 16.7 ms and at
// most 1.2x the command core's.
//
// Cold and warm apart: the first step of each text style on a thread loads that thread's font
// engines and rasterises its glyphs (each thread caches its own), tens of milliseconds once.
// Each line takes those first steps untimed by the figures and reports them on their own; the
// font database, loaded once per process by whichever line renders text first, is loaded
// before all lines and its time reported too, so every line's cold steps do the same work.
// After each cold step the output window is left idle until its font warm-up (done while the
// window has nothing else to do) is over, as between an operator's steps; that time is
// reported too.
#include "outsideprobe.h"
#include "renderinghost.h"
#include "slidestep.h"
#include "videoplay.h"
#include "videoprobe.h"
#include "warmupprobe.h"
#include "worsttext.h"

#include <Projector/controllers/commandinterpreter.h>
#include <Projector/mainwin.h>
#include <Projector/workers/clientmanager.h>

#include <BeamcoreUi/display.h>
#include <BeamcoreUi/projectorconfig.h>
#include <Beamlink/beamlink.h>
#include <desktop/offscreenapp.h>
#include <desktop/synchandover.h>
#include <vellrt/vlthreadslice.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <QEventLoop>
#include <QFontDatabase>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <thread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using vell::VLString;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const char* const kFaces[4] = {"Liberation Sans", "Liberation Serif", "DejaVu Sans", "Liberation Sans"};

VLString bodyText(int step)
{
    static const char* const verses[2] = {
        "Amazing grace how sweet the sound\nThat saved a wretch like me\nI once was lost but now am found\nWas blind but now I see",
        "Through many dangers toils and snares\nI have already come\nTis grace has brought me safe thus far\nAnd grace will lead me home"};
    return VLString(verses[step % 2]);
}

// A server on a free loopback port, without an advert.
projector::ServerOptions loopbackServer()
{
    projector::ServerOptions options;
    options.listenHost = VLString("127.0.0.1");
    options.port = 0;
    options.advertise = false;
    return options;
}

using benchhost::NoOwner;
using benchhost::RenderingHost;

// The output window's side: the renderer, the interpreter and the server on a thread with an
// event loop, as the window thread runs them.
class WindowThread : public QThread {
public:
    // Without drawing, the window thread answers every request after the first with the first
    // one's reply: what is left is the way there and back.
    explicit WindowThread(bool drawing = true) : m_drawing(drawing) {}
    std::atomic<uint16_t> port{0};
    // When the handler of the last request began and ended (steady clock, ns).
    std::atomic<int64_t> handlerBeganNs{0};
    std::atomic<int64_t> handlerEndedNs{0};

protected:
    void run() override
    {
        vell::requestTimeSlice(); // as the program's window thread
        NoOwner owner;
        Display display(&owner);
        display.setSize(kWidth, kHeight);
        RenderingHost host;
        host.display = &display;
        projector::CommandFilter filter;
        projector::ReceivedImages images;
        projector::CommandInterpreter interpreter(display, host, filter, images);
        desktop::SyncHandover handover;
        vell::VLMsg firstReply;
        projector::ClientManager manager(loopbackServer(), handover, [&](const vell::VLMsg& message, bool local) {
            handlerBeganNs.store(Clock::now().time_since_epoch().count());
            if (m_drawing || firstReply.getFieldCount() == 0)
                firstReply = interpreter.handleRequest(message, projector::RequestOrigin{local});
            handlerEndedNs.store(Clock::now().time_since_epoch().count());
            return firstReply;
        });
        manager.start();
        port.store(manager.port());
        exec();
        handover.shutdown();
        manager.stopListening();
    }

private:
    const bool m_drawing;
};

// The live step alternates two text styles: one cold step each.
constexpr int kColdSteps = 2;
// Fixed, so that every repetition has the same number of steps and no calibration run with a
// handful of steps enters the medians.
constexpr int kSteps = 400;
constexpr int kRepetitions = 5;

struct Percentiles {
    double p50 = 0;
    double p99 = 0;
};

std::vector<Percentiles> g_commandCore; // one per repetition
std::vector<Percentiles> g_renderer;
std::vector<Percentiles> g_path;
std::vector<Percentiles> g_window;
// The command core's step in three parts: sent to the handler begun on the window thread, the
// handler, the handler ended to the reply read.
std::vector<Percentiles> g_toHandler;
std::vector<Percentiles> g_handler;
std::vector<Percentiles> g_fromHandler;
// The output window's step in four parts: sent to the handler begun, the handler, the handler
// ended to the paint begun, the paint.
std::vector<Percentiles> g_windowToHandler;
std::vector<Percentiles> g_windowHandler;
std::vector<Percentiles> g_windowToPaint;
std::vector<Percentiles> g_windowPaint;
std::vector<double> g_commandCoreColdMs;
std::vector<double> g_rendererColdMs;
std::vector<double> g_windowColdMs;
std::vector<double> g_windowWarmUpMs; // the output window idle until warmed, after each cold step

template <typename Step>
double millisecondsOf(Step&& step)
{
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The transaction of a live text step: three texts and the four regions' fonts.
bool sendLiveStep(Beamlink& link, int step)
{
    link.beginTransaction();
    link.setText(bodyText(step), VLString::format("Hymn %d", step), VLString("CCLI 1234567"));
    for (int region = 0; region < 4; ++region)
        link.setTextStyle(region, VLString(kFaces[region]), 0x1000 * (step % 2), 48.0 - region * 6, 48.0 - region * 6);
    return link.endTransaction();
}

// The same change applied to the renderer directly.
void applyLiveStep(Display& display, int step)
{
    display.setRegionText(bodyText(step), 0);
    display.setRegionText(VLString::format("Hymn %d", step), 1);
    display.setRegionText(VLString("CCLI 1234567"), 2);
    DisplayStatus status = display.status();
    for (int region = 0; region < 4; ++region)
        status.setFontInfo(region, VLString(kFaces[region]), 0x1000 * (step % 2), 48.0 - region * 6, 48.0 - region * 6);
    display.set(status, true, false);
    display.update();
}

double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(double(samples.size()) * p))];
}

Percentiles percentilesOf(const std::vector<double>& samples)
{
    return {percentile(samples, 0.50), percentile(samples, 0.99)};
}

double medianOf(const std::vector<Percentiles>& runs, double Percentiles::*which)
{
    std::vector<double> values;
    for (const Percentiles& run : runs)
        values.push_back(run.*which);
    return percentile(values, 0.50);
}

// The output window, told when it has painted.
class PaintedWindow : public projector::MainWin {
public:
    using MainWin::MainWin;
    std::atomic<int> paints{0};
    std::atomic<int64_t> paintBeganNs{0};
    std::atomic<int64_t> paintedAtNs{0};
    std::function<void()> painted; // the window thread, after each paint
    void onEraseBackground(XDC& dc) override
    {
        paintBeganNs.store(Clock::now().time_since_epoch().count());
        MainWin::onEraseBackground(dc);
    }
    void onDraw(XDC& dc) override
    {
        MainWin::onDraw(dc);
        paintedAtNs.store(Clock::now().time_since_epoch().count());
        ++paints;
        if (painted)
            painted();
    }
};

projector::MainWinOptions offscreenWindowOptions()
{
    projector::MainWinOptions options;
    options.port = 0; // settings of no real Projector
    options.savePosition = false;
    options.loadPosition = false;
    options.fullScreenOverride = -1;
    options.requested = CRect(0, 0, kWidth, kHeight);
    return options;
}

// The output window (offscreen) on this thread, with its command server: from the request sent
// to the window painted. This thread runs a real event loop while the client waits, as the
// program's window thread does: it sleeps until an event comes, so no polling interval adds to
// a step.
class OutputWindowPath {
public:
    OutputWindowPath()
        : m_window(theAppConfig(), m_filter, offscreenWindowOptions()),
          m_manager(loopbackServer(), m_handover, [this](const vell::VLMsg& message, bool local) {
              handlerBeganNs.store(Clock::now().time_since_epoch().count());
              projector::ClientExchange exchange{&message, local, vell::VLMsg()};
              m_window.sendMessage(WM_APP, 0, reinterpret_cast<LPARAM>(&exchange));
              handlerEndedNs.store(Clock::now().time_since_epoch().count());
              return exchange.reply;
          })
    {
    }
    ~OutputWindowPath()
    {
        m_link.disconnect();
        m_handover.shutdown();
        m_manager.stopListening();
        m_window.destroyWindow();
    }

    // Of the last step (steady clock, ns): the handler's begin and end, the paint's begin and end.
    std::atomic<int64_t> handlerBeganNs{0};
    std::atomic<int64_t> handlerEndedNs{0};
    int64_t paintBeganNs() const { return m_window.paintBeganNs.load(); }
    int64_t paintedAtNs() const { return m_window.paintedAtNs.load(); }

    bool open()
    {
        if (!m_window.create())
            return false;
        desktop::processEventsUntil([&] { return m_window.paints.load() > 0; }, 10000);
        m_manager.start();
        std::thread connecting([&] { m_link.connect(VLString("127.0.0.1"), m_manager.port()); });
        desktop::processEventsUntil([&] { return m_link.isConnected(); }, 10000);
        connecting.join();
        return m_link.isConnected();
    }

    // The window left idle until its font warm-up is done, as the program's window is between
    // an operator's steps: the time it took.
    double idleUntilWarmedMs()
    {
        return millisecondsOf([&] {
            desktop::processEventsUntil([&] { return !m_window.display().warmUpPending(); }, 10000);
        });
    }

    // The time from start to the window painted.
    double paintedStepMs(int step, Clock::time_point& start)
    {
        const int paintsBefore = m_window.paints.load();
        std::atomic<bool> replied{false};
        QEventLoop loop;
        const auto quitWhenDone = [&] {
            if (replied.load() && m_window.paints.load() > paintsBefore)
                loop.quit();
        };
        m_window.painted = quitWhenDone;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        start = Clock::now();
        m_client.run([&] {
            sendLiveStep(m_link, step);
            replied.store(true);
            QMetaObject::invokeMethod(&loop, quitWhenDone, Qt::QueuedConnection);
        });
        loop.exec();
        m_client.waitDone();
        m_window.painted = nullptr;
        return double(m_window.paintedAtNs.load() - start.time_since_epoch().count()) / 1e6;
    }

private:
    // The client's side on a thread of its own that waits for each step, as the command core's
    // client is a thread that is there before the step: no thread is started within a step.
    class ClientThread {
    public:
        ClientThread() : m_thread([this] { serve(); }) {}
        ~ClientThread()
        {
            {
                std::lock_guard lock(m_mutex);
                m_stopping = true;
            }
            m_wake.notify_all();
            m_thread.join();
        }
        void run(std::function<void()> job)
        {
            {
                std::lock_guard lock(m_mutex);
                m_job = std::move(job);
            }
            m_wake.notify_all();
        }
        void waitDone()
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return !m_job; });
        }

    private:
        void serve()
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                m_wake.wait(lock, [&] { return m_stopping || m_job; });
                if (m_stopping)
                    return;
                lock.unlock();
                m_job();
                lock.lock();
                m_job = nullptr;
                m_wake.notify_all();
            }
        }
        std::mutex m_mutex;
        std::condition_variable m_wake;
        std::function<void()> m_job;
        bool m_stopping = false;
        std::thread m_thread;
    };

    projector::CommandFilter m_filter;
    PaintedWindow m_window;
    desktop::SyncHandover m_handover;
    projector::ClientManager m_manager;
    Beamlink m_link;
    ClientThread m_client;
};

bool connectTo(WindowThread& window, Beamlink& link)
{
    window.start();
    while (window.port.load() == 0)
        QThread::msleep(1);
    return link.connect(VLString("127.0.0.1"), window.port.load());
}

// Every path taking turns: the transaction sent over loopback to the interpreter on its window
// thread, the same change applied to a renderer of this thread (each has its own, so both draw
// the same change from the same status), the transaction sent to a window thread that answers
// without drawing, and the transaction sent to the output window until it has painted.
void BM_LiveStepTakingTurns(benchmark::State& state)
{
    WindowThread window;
    WindowThread pathOnly(false);
    Beamlink link, pathLink;
    const bool connected = connectTo(window, link) && connectTo(pathOnly, pathLink);
    auto stopWindows = [&] {
        link.disconnect();
        pathLink.disconnect();
        for (WindowThread* thread : {&window, &pathOnly}) {
            thread->quit();
            thread->wait();
        }
    };
    OutputWindowPath outputWindow;
    if (!connected || !outputWindow.open()) {
        state.SkipWithError("cannot connect");
        stopWindows();
        return;
    }
    NoOwner owner;
    Display display(&owner);
    display.setSize(kWidth, kHeight);
    int step = 0;
    bool sent = true;
    for (; step < kColdSteps; ++step) {
        g_commandCoreColdMs.push_back(millisecondsOf([&] { sent = sendLiveStep(link, step) && sent; }));
        g_rendererColdMs.push_back(millisecondsOf([&] { applyLiveStep(display, step); }));
        sent = sendLiveStep(pathLink, step) && sent;
        Clock::time_point start;
        g_windowColdMs.push_back(outputWindow.paintedStepMs(step, start));
        g_windowWarmUpMs.push_back(outputWindow.idleUntilWarmedMs());
    }
    std::vector<double> commandCoreMs, rendererMs, pathMs, windowMs, toHandlerMs, handlerMs, fromHandlerMs;
    std::vector<double> windowToHandlerMs, windowHandlerMs, windowToPaintMs, windowPaintMs;
    for (std::vector<double>* samples : {&commandCoreMs, &rendererMs, &pathMs, &windowMs, &toHandlerMs, &handlerMs,
                                         &fromHandlerMs, &windowToHandlerMs, &windowHandlerMs, &windowToPaintMs,
                                         &windowPaintMs})
        samples->reserve(kSteps);
    const auto msBetween = [](int64_t fromNs, int64_t toNs) { return double(toNs - fromNs) / 1e6; };
    for (auto _ : state) {
        const int64_t sentNs = Clock::now().time_since_epoch().count();
        sent = sendLiveStep(link, step) && sent;
        const int64_t repliedNs = Clock::now().time_since_epoch().count();
        const double took = msBetween(sentNs, repliedNs);
        commandCoreMs.push_back(took);
        toHandlerMs.push_back(msBetween(sentNs, window.handlerBeganNs.load()));
        handlerMs.push_back(msBetween(window.handlerBeganNs.load(), window.handlerEndedNs.load()));
        fromHandlerMs.push_back(msBetween(window.handlerEndedNs.load(), repliedNs));
        rendererMs.push_back(millisecondsOf([&] { applyLiveStep(display, step); }));
        pathMs.push_back(millisecondsOf([&] { sent = sendLiveStep(pathLink, step) && sent; }));
        Clock::time_point windowStart;
        windowMs.push_back(outputWindow.paintedStepMs(step, windowStart));
        windowToHandlerMs.push_back(msBetween(windowStart.time_since_epoch().count(), outputWindow.handlerBeganNs.load()));
        windowHandlerMs.push_back(msBetween(outputWindow.handlerBeganNs.load(), outputWindow.handlerEndedNs.load()));
        windowToPaintMs.push_back(msBetween(outputWindow.handlerEndedNs.load(), outputWindow.paintBeganNs()));
        windowPaintMs.push_back(msBetween(outputWindow.paintBeganNs(), outputWindow.paintedAtNs()));
        state.SetIterationTime(took / 1e3);
        ++step;
    }
    if (!sent)
        state.SkipWithError("transaction failed");
    g_commandCore.push_back(percentilesOf(commandCoreMs));
    g_renderer.push_back(percentilesOf(rendererMs));
    g_path.push_back(percentilesOf(pathMs));
    g_window.push_back(percentilesOf(windowMs));
    g_toHandler.push_back(percentilesOf(toHandlerMs));
    g_handler.push_back(percentilesOf(handlerMs));
    g_fromHandler.push_back(percentilesOf(fromHandlerMs));
    g_windowToHandler.push_back(percentilesOf(windowToHandlerMs));
    g_windowHandler.push_back(percentilesOf(windowHandlerMs));
    g_windowToPaint.push_back(percentilesOf(windowToPaintMs));
    g_windowPaint.push_back(percentilesOf(windowPaintMs));
    state.counters["core_p99_ms"] = g_commandCore.back().p99;
    state.counters["alone_p99_ms"] = g_renderer.back().p99;
    stopWindows();
}
BENCHMARK(BM_LiveStepTakingTurns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSteps)
    ->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv)
{
    // A probe replaces the benchmarks wherever on the command line it is asked for.
    for (int i = 1; i < argc; ++i) {
        const std::string argument(argv[i]);
        if (argument.rfind("--outside-probe", 0) == 0)
            return runOutsideProbe(argc, argv);
        if (argument.rfind("--warm-up-probe", 0) == 0)
            return runWarmUpProbe(argc, argv);
        if (argument.rfind("--video-probe", 0) == 0)
            return runVideoProbe(argc, argv);
    }
    desktop::ensureOffscreenApplication();
    // This thread renders alone and is the output window's thread: the same slice as the
    // command core's window thread, so that the paths compare under the same scheduling.
    vell::requestTimeSlice();
    takeVideoOptions(&argc, argv);
    benchsummary::initialize(&argc, argv);
    // Loaded once per process: here, so that no line's cold steps carry it; a run that only
    // lists the cases loads nothing.
    const double fontDatabaseMs = benchsummary::listing() ? 0.0 : millisecondsOf([] {
        benchmark::DoNotOptimize(QFontDatabase::families().size());
    });
    benchsummary::Collector results;
    benchmark::RunSpecifiedBenchmarks(&results);
    if (benchsummary::listing()) {
        benchmark::Shutdown();
        return 0;
    }
    const double noise = benchsummary::sleepOvershootP99Ms();
    if (g_commandCore.empty()) {
        std::printf("\nlive text step: did not run\n");
        benchsummary::goals().judge("live text step", benchsummary::withoutFigures("BM_LiveStepTakingTurns"));
    } else {
        const double coreP50 = medianOf(g_commandCore, &Percentiles::p50), coreP99 = medianOf(g_commandCore, &Percentiles::p99);
        const double aloneP50 = medianOf(g_renderer, &Percentiles::p50), aloneP99 = medianOf(g_renderer, &Percentiles::p99);
        std::printf("\nlive text step at 1080p, wall time per warm step; medians over %zu repetitions of %d steps,\n"
                    "the paths taking turns\n",
                    g_commandCore.size(), kSteps);
        std::printf("%-34s p50 %7.2f ms  p99 %7.2f ms\n", "command core (sent to reply)", coreP50, coreP99);
        std::printf("%-34s p50 %7.2f ms  p99 %7.2f ms\n", "renderer alone, same change", aloneP50, aloneP99);
        std::printf("%-34s p50 %7.2f ms  p99 %7.2f ms\n", "the way alone (no drawing)", medianOf(g_path, &Percentiles::p50),
                    medianOf(g_path, &Percentiles::p99));
        for (const auto& [name, runs] : {std::pair{"  sent to handler begun", &g_toHandler},
                                         std::pair{"  handler (interpreter, drawing)", &g_handler},
                                         std::pair{"  handler ended to reply read", &g_fromHandler}})
            std::printf("%-34s p50 %7.2f ms  p99 %7.2f ms\n", name, medianOf(*runs, &Percentiles::p50),
                        medianOf(*runs, &Percentiles::p99));
        std::printf("p99 ratio %.2fx (goal at most 1.5x: %s); p99 under 16.7 ms: %s\n",
                    aloneP99 > 0 ? coreP99 / aloneP99 : 0.0,
                    benchsummary::goals()
                        .judge("live text step p99 at most 1.5x the renderer's",
                               benchsummary::verdict(benchsummary::Figure(coreP99) / aloneP99, 1.5))
                        .c_str(),
                    benchsummary::goals().judge("live text step p99 under 16.7 ms", coreP99 < 16.7 ? "met" : "missed").c_str());
        const double windowP50 = medianOf(g_window, &Percentiles::p50), windowP99 = medianOf(g_window, &Percentiles::p99);
        std::printf("%-34s p50 %7.2f ms  p99 %7.2f ms\n", "output window (sent to painted)", windowP50, windowP99);
        for (const auto& [name, runs] : {std::pair{"  sent to handler begun", &g_windowToHandler},
                                         std::pair{"  handler (interpreter, drawing)", &g_windowHandler},
                                         std::pair{"  handler ended to paint begun", &g_windowToPaint},
                                         std::pair{"  paint", &g_windowPaint}})
            std::printf("%-34s p50 %7.2f ms  p99 %7.2f ms\n", name, medianOf(*runs, &Percentiles::p50),
                        medianOf(*runs, &Percentiles::p99));
        std::printf("window p99 ratio to the command core %.2fx (goal at most 1.2x: %s); p99 under 16.7 ms: %s\n",
                    coreP99 > 0 ? windowP99 / coreP99 : 0.0,
                    benchsummary::goals()
                        .judge("output window p99 at most 1.2x the command core's",
                               benchsummary::verdict(benchsummary::Figure(windowP99) / coreP99, 1.2))
                        .c_str(),
                    benchsummary::goals().judge("output window p99 under 16.7 ms", windowP99 < 16.7 ? "met" : "missed").c_str());
        std::printf("cold steps (the first %d of each run, one per text style), not in the figures above: worst\n", kColdSteps);
        std::printf("  command core %.2f ms, renderer alone %.2f ms, output window %.2f ms; font database loaded once in %.2f ms\n",
                    percentile(g_commandCoreColdMs, 1.0), percentile(g_rendererColdMs, 1.0), percentile(g_windowColdMs, 1.0),
                    fontDatabaseMs);
        std::printf("  the output window's idle font warm-up after a cold step (the window waits for it before the\n"
                    "  warm steps, as between an operator's steps): worst %.2f ms wall\n",
                    percentile(g_windowWarmUpMs, 1.0));
    }
    printSlideStepSummary(results);
    printWorstTextSummary(results);
    printVideoPlaySummary();
    std::printf("noise floor: a 1 ms sleep overshoots by %.3f ms at the 99th percentile in this run\n", noise);
    benchmark::Shutdown();
    return benchsummary::finish();
}
