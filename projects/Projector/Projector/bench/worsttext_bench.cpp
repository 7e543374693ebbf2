// The worst text the protocol's limits allow, through the command core on this thread: a
// request of kMaxTextChars characters, as the body or as an alert, answered and drawn at 1080p
// with the Projector's default fonts (body 48 pt down to 12 pt, alert 24 pt down to 12 pt,
// centred in the middle). Plain Latin text, text of many scripts and letters from the whole
// basic plane, each in lines of a verse's length and as one line without a break.
//
// First seen and repeated apart: every timed request of the first-seen cases carries a text
// no request has carried before (new words of random letters), so it pays for what a new text
// builds (shaping, font fallback, glyphs) as a user meets it; the repeated cases send two texts
// in turn that were sent before. The process's first large text of each kind loads the fonts
// of its scripts, once: it is sent untimed and its CPU time reported apart, as cold. Besides:
// a short text change while such an alert stays up.
// Goal: every accepted request within 100 ms of CPU (median CPU time over repetitions) for texts
// never seen before. The summary also reports the process's resident memory before the first
// large text, the highest after one, and after short texts replaced them all.
#include "newtexts.h"
#include "renderinghost.h"
#include "worsttext.h"

#include <Projector/controllers/commandinterpreter.h>

#include <BeamcoreUi/display.h>
#include <Beamcore/projectorrequests.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace beamcore;
using vell::VLMsg;
using vell::VLString;

using benchhost::NoOwner;
using benchhost::RenderingHost;

// The Projector's defaults: body 48 pt, at least 12 pt; alert 24 pt, at least 12 pt; style 82
// (centred, middle).
void projectorDefaults(Display& display)
{
    DisplayStatus status = display.status();
    const double sizes[REGION_COUNT][2] = {{48, 12}, {36, 12}, {12, 4}, {24, 12}};
    for (int region = 0; region < REGION_COUNT; ++region) {
        DisplayFont font = status.displayFont(region);
        font.name(VLString("Arial"));
        font.size(sizes[region][0]);
        font.style(82);
        font.colorText(0xFFFFFF);
        status.setDisplayFont(region, font);
        status.minimumSize(region, sizes[region][1]);
    }
    status.colorPageBackground(0xDC0000);
    display.set(status, true, false);
    display.setSize(1920, 1080);
    display.setRegionText(VLString("Hymn 1"), REGION_HEADER);
    display.setRegionText(VLString("CCLI 1234567"), REGION_FOOTER);
    display.update();
}

VLMsg textRequest(const VLString& text, bool alert)
{
    VLMsg msg(requestId(alert ? CMD_SHOW_ALERT : CMD_SET_TEXT));
    if (alert)
        buildAlert(msg, text, 0);
    else
        buildSetText(msg, {{REGION_BODY, text}});
    return msg;
}

// The command core on this thread: renderer, host and interpreter as the window thread has them.
struct Core {
    NoOwner owner;
    Display display{&owner};
    RenderingHost host;
    projector::CommandFilter filter;
    projector::ReceivedImages images;
    projector::CommandInterpreter interpreter{display, host, filter, images};
    Core()
    {
        host.display = &display;
        projectorDefaults(display);
    }
    int32_t handle(const VLMsg& request)
    {
        return interpreter.handleRequest(request, projector::RequestOrigin{true}).getInt(FLD_OUTCOME, -1);
    }
};

// Each text built for a request is new to the process: a seed of its own, never used again.
uint64_t g_nextSeed = 1;

VLString unseenText(benchtexts::TextKind kind, int lineChars)
{
    return benchtexts::newText(kind, lineChars, g_nextSeed++);
}

const VLString kShortVerse("Amazing grace how sweet the sound\nThat saved a wretch like me");

// The process's resident memory: before the first large text, the highest after one.
double g_residentBeforeMiB = 0;
double g_residentHighestMiB = 0;

// VmRSS or VmHWM of this process in MiB (0 when unreadable).
double residentMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
    }
    return 0.0;
}

void noteResidentBefore()
{
    if (g_residentBeforeMiB == 0)
        g_residentBeforeMiB = residentMiB("VmRSS");
}

void noteResident() { g_residentHighestMiB = std::max(g_residentHighestMiB, residentMiB("VmRSS")); }

// The CPU time of the process's first large text of each kind, whichever case sent it: it loads
// the fonts of the text's scripts, once in a Projector's life. Reported apart (cold), never in
// the medians; negative until one was sent.
double g_firstOfKindMs[3] = {-1, -1, -1};

int32_t handleNoting(Core& core, const VLMsg& request, benchtexts::TextKind kind)
{
    double& first = g_firstOfKindMs[int(kind)];
    const double before = benchsummary::processCpuMs();
    const int32_t outcome = core.handle(request);
    if (first < 0)
        first = benchsummary::processCpuMs() - before;
    return outcome;
}

// args: kind (0 plain, 1 mixed scripts, 2 random basic plane); line length (0: one line);
// 0 body / 1 alert. Each timed request carries a text never sent before. A new text of the same
// kind goes first, untimed, so that the fonts of its scripts are loaded, as they are once in a
// Projector's life; a short text replaces the last one, as the next verse does.
void BM_WorstTextFirstSeen(benchmark::State& state)
{
    const auto kind = benchtexts::TextKind(state.range(0));
    const int lineChars = int(state.range(1));
    const bool alert = state.range(2) != 0;
    noteResidentBefore();
    Core core;
    if (handleNoting(core, textRequest(unseenText(kind, lineChars), alert), kind) != OUTCOME_APPLIED) {
        state.SkipWithError("refused");
        return;
    }
    std::vector<VLMsg> requests;
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i)
        requests.push_back(textRequest(unseenText(kind, lineChars), alert));
    size_t step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(core.handle(requests[step++]));
    noteResident();
    core.handle(textRequest(kShortVerse, alert));
}
BENCHMARK(BM_WorstTextFirstSeen)
    ->ArgNames({"kind", "line", "alert"})
    ->ArgsProduct({{0, 1, 2}, {64, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

// The same requests with two texts in turn that were sent before (the first time untimed).
void BM_WorstTextRepeated(benchmark::State& state)
{
    const auto kind = benchtexts::TextKind(state.range(0));
    const int lineChars = int(state.range(1));
    const bool alert = state.range(2) != 0;
    noteResidentBefore();
    const VLMsg requests[2] = {textRequest(unseenText(kind, lineChars), alert),
                               textRequest(unseenText(kind, lineChars), alert)};
    Core core;
    if (handleNoting(core, requests[0], kind) != OUTCOME_APPLIED || core.handle(requests[1]) != OUTCOME_APPLIED) {
        state.SkipWithError("refused");
        return;
    }
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(core.handle(requests[step++ % 2]));
    noteResident();
    core.handle(textRequest(kShortVerse, alert));
}
BENCHMARK(BM_WorstTextRepeated)
    ->ArgNames({"kind", "line", "alert"})
    ->ArgsProduct({{0, 1, 2}, {64, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3);

// A verse's change while the worst mixed alert stays up (an alert may have no time limit).
void BM_TextChangeUnderWorstAlert(benchmark::State& state)
{
    noteResidentBefore();
    Core core;
    core.handle(textRequest(unseenText(benchtexts::TextKind::Mixed, 64), true));
    const VLMsg verses[2] = {textRequest(VLString("Amazing grace how sweet the sound\nThat saved a wretch like me"), false),
                             textRequest(VLString("Through many dangers toils and snares\nI have already come"), false)};
    core.handle(verses[1]);
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(core.handle(verses[step++ % 2]));
    noteResident();
    core.handle(textRequest(kShortVerse, true));
}
BENCHMARK(BM_TextChangeUnderWorstAlert)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(3);

// The same change without an alert: its peer.
void BM_TextChangeAlone(benchmark::State& state)
{
    Core core;
    const VLMsg verses[2] = {textRequest(VLString("Amazing grace how sweet the sound\nThat saved a wretch like me"), false),
                             textRequest(VLString("Through many dangers toils and snares\nI have already come"), false)};
    core.handle(verses[1]);
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(core.handle(verses[step++ % 2]));
}
BENCHMARK(BM_TextChangeAlone)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

} // namespace

void printWorstTextSummary(const benchsummary::Collector& results)
{
    std::printf("\nthe worst text the limits allow (%d characters), request answered and drawn at 1080p,\n"
                "median CPU time, a text never seen before and one seen before\n"
                "(goal: every accepted request within 100 ms for texts never seen before)\n",
                kMaxTextChars);
    benchsummary::Worst worst;
    const auto shown = [](benchsummary::Figure ms) { return benchsummary::show(ms, "%9.2f ms"); };
    for (int alert : {0, 1}) {
        for (int line : {64, 0}) {
            for (int kind : {0, 1, 2}) {
                const std::string args = "/kind:" + std::to_string(kind) + "/line:" + std::to_string(line) +
                                         "/alert:" + std::to_string(alert);
                const std::string firstSeen = "BM_WorstTextFirstSeen" + args + "/iterations:1";
                const std::string repeated = "BM_WorstTextRepeated" + args + "/iterations:2";
                std::printf("  %-5s %-18s %-13s first seen %s   repeated %s\n", alert ? "alert" : "body",
                            benchtexts::kindName(benchtexts::TextKind(kind)), line ? "64-char lines" : "one line",
                            shown(worst.add(results, firstSeen)).c_str(), shown(results.ms(repeated)).c_str());
            }
        }
    }
    const auto under = worst.add(results, "BM_TextChangeUnderWorstAlert/iterations:4");
    std::printf("  a verse changed under the worst mixed alert %s (without the alert %s)\n", shown(under).c_str(),
                shown(results.ms("BM_TextChangeAlone/iterations:20")).c_str());
    std::printf("%s: %s\n", worst.verdict(100.0).c_str(),
                benchsummary::goals().judge("every accepted worst text within 100 ms", worst.judged(100.0)).c_str());
    std::printf("cold: the process's first large text of a kind loads the fonts of its scripts, once (untimed above):\n");
    for (int kind : {0, 1, 2}) {
        if (g_firstOfKindMs[kind] >= 0)
            std::printf("  %-18s %9.2f ms CPU\n", benchtexts::kindName(benchtexts::TextKind(kind)), g_firstOfKindMs[kind]);
    }
    if (g_residentBeforeMiB > 0)
        std::printf("resident memory: before the first large text %.0f MiB, highest after one %.0f MiB, after short\n"
                    "texts replaced them all %.0f MiB (process peak %.0f MiB)\n",
                    g_residentBeforeMiB, g_residentHighestMiB, residentMiB("VmRSS"), residentMiB("VmHWM"));
}
