// The worst text the protocol's limits allow, through the command core on this thread: a
// request of kMaxTextChars characters, as the body or as an alert, answered and drawn at 1080p
// with the Projector's default fonts (body 48 pt down to 12 pt, alert 24 pt down to 12 pt,
// centred in the middle). Plain Latin text beside text drawn from many scripts, each in lines
// of a verse's length and as one line without a break. Besides: a short text change while such
// an alert stays up. Goal: every accepted request within 100 ms of CPU (median CPU time over
// repetitions). The summary also reports the process's resident memory after the large texts
// are gone, beside its peak.
#include "renderinghost.h"
#include "worsttext.h"

#include <Projector/controllers/commandinterpreter.h>

#include <BeamcoreUi/display.h>
#include <Beamcore/projectorrequests.h>

#include <benchmark/benchmark.h>
#include <benchsummary.h>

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

// Words in the scripts a congregation may meet (and some no installed font has), in turn.
const char* const kMixedWords[] = {
    "grace",  "χάρις",   "благодать", "חסד",   "نعمة",   "कृपा",   "恩典",    "은혜",   "พระคุณ",
    "ᏣᎳᎩ",    "ግእዝ",     "ཆོས",       "ਕਿਰਪਾ", "கிருபை", "グレース", "Ευχαριστώ", "մաշտոց", "ქართული",
};

// kMaxTextChars UTF-16 units of words; a line feed after about lineChars units (0: one line).
VLString worstText(bool mixed, int lineChars, int variant)
{
    std::u16string text;
    text.reserve(size_t(kMaxTextChars) + 64);
    size_t word = size_t(variant);
    int lineLength = 0;
    while (true) {
        const VLString next = mixed ? VLString(kMixedWords[word++ % std::size(kMixedWords)])
                                    : VLString(word++ % 2 ? "amazing" : "grace");
        const std::u16string& piece = next.utf16();
        if (text.size() + piece.size() + 1 > size_t(kMaxTextChars))
            break;
        text += piece;
        lineLength += int(piece.size()) + 1;
        if (lineChars > 0 && lineLength >= lineChars) {
            text += u'\n';
            lineLength = 0;
        } else {
            text += u' ';
        }
    }
    return VLString(std::move(text));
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

// args: 0 plain / 1 mixed scripts; line length (0: one line); 0 body / 1 alert.
void BM_WorstTextRequest(benchmark::State& state)
{
    const bool mixed = state.range(0) != 0;
    const int lineChars = int(state.range(1));
    const bool alert = state.range(2) != 0;
    const VLMsg requests[2] = {textRequest(worstText(mixed, lineChars, 0), alert),
                               textRequest(worstText(mixed, lineChars, 1), alert)};
    Core core;
    if (core.handle(requests[1]) != OUTCOME_APPLIED) { // the fonts loaded, untimed
        state.SkipWithError("refused");
        return;
    }
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(core.handle(requests[step++ % 2]));
}
BENCHMARK(BM_WorstTextRequest)
    ->ArgNames({"mixed", "line", "alert"})
    ->ArgsProduct({{0, 1}, {64, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3);

// A verse's change while the worst mixed alert stays up (an alert may have no time limit).
void BM_TextChangeUnderWorstAlert(benchmark::State& state)
{
    Core core;
    core.handle(textRequest(worstText(true, 64, 0), true));
    const VLMsg verses[2] = {textRequest(VLString("Amazing grace how sweet the sound\nThat saved a wretch like me"), false),
                             textRequest(VLString("Through many dangers toils and snares\nI have already come"), false)};
    core.handle(verses[1]);
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(core.handle(verses[step++ % 2]));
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

} // namespace

void printWorstTextSummary(const benchsummary::Collector& results)
{
    std::printf("\nthe worst text the limits allow (%d characters), request answered and drawn at 1080p,\n"
                "median CPU time (goal: every accepted request within 100 ms)\n",
                kMaxTextChars);
    double worst = 0;
    for (int alert : {0, 1}) {
        for (int line : {64, 0}) {
            for (int mixed : {0, 1}) {
                const std::string name = "BM_WorstTextRequest/mixed:" + std::to_string(mixed) + "/line:" +
                                         std::to_string(line) + "/alert:" + std::to_string(alert) + "/iterations:2";
                const double ms = results.medianMs(name);
                worst = std::max(worst, ms);
                std::printf("  %-5s %-14s %-13s %9.2f ms\n", alert ? "alert" : "body", mixed ? "mixed scripts" : "plain",
                            line ? "64-char lines" : "one line", ms);
            }
        }
    }
    const double under = results.medianMs("BM_TextChangeUnderWorstAlert/iterations:4");
    const double alone = results.medianMs("BM_TextChangeAlone/iterations:20");
    worst = std::max(worst, under);
    std::printf("  a verse changed under the worst mixed alert %9.2f ms (without the alert %.2f ms)\n", under, alone);
    std::printf("worst %.2f ms: %s 100 ms\n", worst, worst <= 100.0 ? "within" : "over");
    std::printf("resident memory after the large texts are gone %.0f MiB (peak %.0f MiB)\n", residentMiB("VmRSS"),
                residentMiB("VmHWM"));
}
