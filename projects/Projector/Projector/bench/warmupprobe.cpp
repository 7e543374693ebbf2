// The warm-up probe: a real Projector process started anew, full screen on an X server of the
// probe's own at 1920x1080, sent a verse over its TCP protocol on loopback 0.5 s after it began
// to listen (or --sent-after=MS), while its output window warms its fonts up, and the same verse
// once it is warm (another verse between, so that each is a change). Printed side by side: the medians over the
// starts of the verse's reply (wall time: the latency a going-live step meets), and the warm-up's
// own cost, from /proc: the Projector's CPU time over its first 5 s and until it is idle, and
// its resident memory when it began to listen and once idle.
//
//   Projector_core_bench --warm-up-probe=:N [--starts=5] [--sent-after=500] [--session-bus=none]
//
// :N is a free X display number; the probe starts Xvfb there and ends it. The Projector is the
// one built beside this program, with settings in a temporary folder. It is given the address
// of a session bus where none listens, as a desktop session without one would, unless
// --session-bus=none: then it has no address at all, as a Projector that a service or a kiosk
// starts (the bus library then tries to start a bus of its own, forking the Projector).
#include "probeprocess.h"
#include "warmupprobe.h"

#include <Beamcore/displayregion.h>
#include <Beamlink/beamlink.h>
#include <benchsummary.h>
#include <goals.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace probeprocess;

constexpr auto kFirstSeconds = std::chrono::seconds(5);
constexpr int kWarmVerses = 5;

const char* const kVerse = "Amazing grace how sweet the sound\nThat saved a wretch like me";
const char* const kOtherVerse = "Through many dangers toils and snares\nI have already come";

// What one start of the Projector gave.
struct Start {
    double coldReplyMs = -1;  // the verse 0.5 s after it began to listen
    double warmReplyMs = -1;  // the median of the same verse once warm
    double firstCpuMs = 0;    // CPU time over its first 5 s
    double idleCpuMs = 0;     // CPU time until idle after the warm-up
    double idleAfterMs = 0;   // wall time from the start until idle
    double listeningMiB = 0;  // resident memory when it began to listen
    double idleMiB = 0;       // and once idle
};

bool measureStart(const std::string& root, std::chrono::milliseconds sentAfterListening, Start& start)
{
    const uint16_t port = freePort();
    const Clock::time_point spawned = Clock::now();
    const pid_t projector = spawn({besideThisProgram("Projector"), "--port", std::to_string(port), "--no-advertise",
                                   "--fullscreen", "--no-save-position", "--no-load-position"},
                                  root + "/projector.log");
    Beamlink link;
    link.setReplyTimeoutMs(60000);
    bool ran = projector != 0 && connectWithin(link, port, 60000);
    if (ran) {
        const Clock::time_point listening = Clock::now();
        start.listeningMiB = residentMiB(projector);
        std::this_thread::sleep_until(listening + sentAfterListening);
        Clock::time_point sent = Clock::now();
        ran = link.setText(vell::VLString(kVerse), REGION_BODY);
        start.coldReplyMs = msSince(sent);
        std::this_thread::sleep_until(spawned + kFirstSeconds);
        start.firstCpuMs = cpuMs(projector);
        start.idleCpuMs = cpuWhenIdle(projector, 1000);
        start.idleAfterMs = msSince(spawned) - 1000;
        start.idleMiB = residentMiB(projector);
        std::vector<double> warm;
        for (int i = 0; ran && i < kWarmVerses; ++i) {
            ran = link.setText(vell::VLString(kOtherVerse), REGION_BODY);
            sent = Clock::now();
            ran = ran && link.setText(vell::VLString(kVerse), REGION_BODY);
            warm.push_back(msSince(sent));
        }
        start.warmReplyMs = probeprocess::median(warm);
    }
    link.disconnect();
    stop(projector);
    return ran;
}

int probe(const std::string& display, int starts, std::chrono::milliseconds sentAfter, bool sessionBus)
{
    const XSession session = startXSession(display);
    if (session.root.empty())
        return 2;
    if (!sessionBus)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::vector<Start> results;
    for (int i = 0; i < starts; ++i) {
        Start start;
        if (!measureStart(session.root, sentAfter, start)) {
            std::fprintf(stderr, "the Projector did not start or answer (see %s)\n", session.root.c_str());
            stop(session.xserver);
            return 2;
        }
        results.push_back(start);
        std::printf("  start %d: verse %.1f s after listening %6.2f ms, warm %6.2f ms; CPU first 5 s %7.1f ms, until idle "
                    "%7.1f ms (idle after %.1f s); resident %.1f -> %.1f MiB\n",
                    i + 1, sentAfter.count() / 1000.0, start.coldReplyMs, start.warmReplyMs, start.firstCpuMs, start.idleCpuMs,
                    start.idleAfterMs / 1000, start.listeningMiB, start.idleMiB);
        std::fflush(stdout);
    }
    stop(session.xserver);
    std::error_code ignored;
    std::filesystem::remove_all(session.root, ignored);

    const auto median = [&](double Start::*field) {
        std::vector<double> values;
        for (const Start& start : results)
            values.push_back(start.*field);
        return probeprocess::median(values);
    };
    const double cold = median(&Start::coldReplyMs);
    const double warm = median(&Start::warmReplyMs);
    std::printf("\nthe Projector's font warm-up, full screen 1920x1080 (X display %s, %s), medians over %d starts\n",
                display.c_str(), sessionBus ? "a session bus address where none listens" : "no session bus address",
                starts);
    std::printf("  verse reply (wall): %.1f s after listening %.2f ms | warm Projector %.2f ms | %+.2f ms "
                "(goal: within 5 ms: %s)\n",
                sentAfter.count() / 1000.0, cold, warm, cold - warm,
                benchsummary::goals()
                    .judge("a verse soon after listening within 5 ms of a warm Projector's",
                           benchsummary::verdict(cold - warm, 5.0))
                    .c_str());
    std::printf("  Projector CPU: first 5 s %.0f ms, until idle %.0f ms (idle %.1f s after the start)\n",
                median(&Start::firstCpuMs), median(&Start::idleCpuMs), median(&Start::idleAfterMs) / 1000);
    std::printf("  resident memory: listening %.1f MiB, idle %.1f MiB (%+.1f MiB)\n", median(&Start::listeningMiB),
                median(&Start::idleMiB), median(&Start::idleMiB) - median(&Start::listeningMiB));
    std::printf("  noise floor: a 1 ms sleep wakes up to %.2f ms late (p99)\n", benchsummary::sleepOvershootP99Ms());
    return benchsummary::finish();
}

} // namespace

int runWarmUpProbe(int argc, char** argv)
{
    std::string display;
    int starts = 5;
    auto sentAfter = std::chrono::milliseconds(500);
    bool sessionBus = true;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--warm-up-probe=", 0) == 0)
            display = word.substr(16);
        else if (word.rfind("--starts=", 0) == 0)
            starts = std::max(1, std::atoi(word.c_str() + 9));
        else if (word.rfind("--sent-after=", 0) == 0)
            sentAfter = std::chrono::milliseconds(std::max(0, std::atoi(word.c_str() + 13)));
        else if (word == "--session-bus=none")
            sessionBus = false;
    }
    if (display.empty() || display[0] != ':') {
        std::fprintf(stderr, "usage: %s --warm-up-probe=:N [--starts=5] [--sent-after=500] [--session-bus=none]\n",
                     argv[0]);
        return 2;
    }
    return probe(display, starts, sentAfter, sessionBus);
}
