// Video played live on a full-screen Projector beside a plain GStreamer pipeline, in the same
// run and on the same X server: each repetition plays the clip in rounds (three by default,
// --video-rounds=N), the Projector and the pipeline taking turns, each play a run of the video
// probe (videoprobe.cpp) in a process of its own; the summary gives the medians of each player's
// figures per clip and judges the goals on them (videoverdict.h).
#include "videoplay.h"
#include "videoprobe.h"
#include "videoverdict.h"

#include "probeprocess.h"

#include <benchmark/benchmark.h>
#include <benchsummary.h>
#include <goals.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Figures = std::map<std::string, double>;
// One clip's plays, each player's figures of each round.
struct ClipRuns {
    // Grows over all repetitions, not just one, because g_runs lives as long as the process. An
    // entry in pipeline may be an empty map, when that probe gave no figures.
    std::vector<Figures> projector;
    std::vector<Figures> pipeline;
};
// Clip name -> its plays.
std::map<std::string, ClipRuns> g_runs;
// Never below 1: the benchmark reads the last play of each player after its rounds.
int g_rounds = 3;

std::string freeDisplay()
{
    for (int number = 90; number < 200; ++number) {
        const std::string n = std::to_string(number);
        // Either the socket or the lock file marks a number as taken. The search covers :90 to
        // :199 and gives an empty string when none is free.
        if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 && access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0)
            return ":" + n;
    }
    return std::string();
}

// Runs the probe with one player and reads its line of figures; empty when it did not run.
Figures runProbe(const char* clip, const char* player)
{
    const std::string display = freeDisplay();
    if (display.empty())
        return {};
    // The child is the benchmark program in this one's folder, started in its probe mode. No
    // output at all becomes an empty text below, and so empty figures.
    const std::optional<std::string> output =
        benchsummary::runChildOutput(probeprocess::besideThisProgram("Projector_core_bench"),
                                     {"--video-probe=" + display, std::string("--clip=") + clip,
                                      std::string("--player=") + player});
    Figures figures;
    std::istringstream lines(output.value_or(std::string()));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != "video-probe")
            continue;
        while (words >> word) {
            const size_t equals = word.find('=');
            // "shown=98.7" is stored as shown -> 98.7. The clip is left out because its value is a
            // name, which atof would turn into a number.
            if (equals != std::string::npos && word.substr(0, equals) != "clip")
                figures[word.substr(0, equals)] = std::atof(word.c_str() + equals + 1);
        }
    }
    return figures;
}

void BM_VideoPlayedBesideAMediaPipeline(benchmark::State& state)
{
    const VideoClipKind& kind = kVideoClipKinds[state.range(0)];
    state.SetLabel(kind.name);
    for (auto _ : state) {
        const auto start = probeprocess::Clock::now();
        // Made before the first play, so a clip whose probe fails still has an entry in the
        // summary. The reference stays valid, as std::map does not move its elements.
        ClipRuns& runs = g_runs[kind.name];
        for (int round = 0; round < g_rounds; ++round) {
            const Figures projector = runProbe(kind.name, "projector");
            // Without the Projector there is nothing to compare, so the benchmark ends here. A
            // pipeline probe that fails is kept as an empty entry instead, and the rounds go on.
            if (projector.empty()) {
                state.SkipWithError("the video probe did not run (an X server, the Projector and x264enc are needed)");
                return;
            }
            runs.projector.push_back(projector);
            runs.pipeline.push_back(runProbe(kind.name, "pipeline"));
        }
        // Manual time is in seconds and covers whole probes, including the start of their X
        // servers and any making of a clip, so it is no measure of playback.
        state.SetIterationTime(probeprocess::msSince(start) / 1000.0);
        const Figures& last = runs.projector.back();
        state.counters["shown%"] = last.at("shown");
        state.counters["cpu%"] = last.at("cpu");
        // at() throws on a missing name, and the pipeline's figures may be empty.
        if (runs.pipeline.back().count("peer_shown")) {
            state.counters["peer_shown%"] = runs.pipeline.back().at("peer_shown");
            state.counters["peer_cpu%"] = runs.pipeline.back().at("peer_cpu");
        }
    }
}
// DenseRange includes its upper bound, hence the - 1. One iteration makes each repetition exactly
// one set of rounds, and manual time is used because the work happens in child processes.
BENCHMARK(BM_VideoPlayedBesideAMediaPipeline)
    ->DenseRange(0, int(std::size(kVideoClipKinds)) - 1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Plays that lack the figure are passed over; with none left the result is 0.
double medianOf(const std::vector<Figures>& runs, const char* name)
{
    std::vector<double> values;
    for (const Figures& figures : runs)
        if (figures.count(name))
            values.push_back(figures.at(name));
    return probeprocess::median(values);
}

// The pipeline's median over the repetitions in which it ran; none when it never did.
benchsummary::Figure peerMedianOf(const std::vector<Figures>& runs, const char* name)
{
    std::vector<double> values;
    // A pipeline that could not be started still reports its figures, with peer_ran=0 and a CPU of
    // 0, which would pull the median down if they were counted.
    for (const Figures& figures : runs)
        if (figures.count("peer_ran") && figures.at("peer_ran") > 0 && figures.count(name))
            values.push_back(figures.at(name));
    return benchsummary::median(values);
}

} // namespace

void takeVideoOptions(int* argc, char** argv)
{
    // Starts at 1 to keep the program's name. It never passes i, so words are moved down in place
    // without overwriting one still to be read.
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const std::string word = argv[i];
        // 15 is the length of the option's text. A value that is no number reads as 0 and becomes
        // 1; 80 becomes 50.
        if (word.rfind("--video-rounds=", 0) == 0)
            g_rounds = std::clamp(std::atoi(word.c_str() + 15), 1, 50);
        else
            argv[kept++] = argv[i];
    }
    // Keeps the list null-terminated after it shrinks; with nothing taken off, this is the slot
    // that already held the null.
    argv[kept] = nullptr;
    *argc = kept;
}

void printVideoPlaySummary()
{
    using benchsummary::show;
    benchsummary::Goals& goals = benchsummary::goals();
    if (g_runs.empty()) {
        std::printf("\nvideo played live: not run\n");
        goals.judge("video played live", benchsummary::withoutFigures("BM_VideoPlayedBesideAMediaPipeline"));
        return;
    }
    std::printf("\nvideo played live on a full-screen 1920x1080 Projector beside the GStreamer pipeline\n"
                "%s on the same X server, the two taking turns; screen read every 2.5 ms;\n"
                "medians over the rounds of each player; CPU in %% of one core over the play\n",
                videobench::kPeerPipeline);
    std::printf("%-8s %-10s %6s %9s %11s %7s %9s %10s\n", "clip", "player", "rounds", "shown", "longest", "CPU", "window",
                "last frame");
    // Goes by the table of clips rather than by g_runs, whose order is alphabetical, and passes
    // over clips that a filter left out.
    for (const VideoClipKind& kind : kVideoClipKinds) {
        const auto found = g_runs.find(kind.name);
        if (found == g_runs.end())
            continue;
        const std::vector<Figures>& runs = found->second.projector;
        const std::vector<Figures>& peerRuns = found->second.pipeline;
        // Each median is taken by itself, so one row may join figures from different rounds.
        const double shown = medianOf(runs, "shown"), cpu = medianOf(runs, "cpu"), longest = medianOf(runs, "longest");
        const benchsummary::Figure peerShown = peerMedianOf(peerRuns, "peer_shown");
        const benchsummary::Figure peerCpu = peerMedianOf(peerRuns, "peer_cpu");
        const size_t peerRounds =
            size_t(std::count_if(peerRuns.begin(), peerRuns.end(), [](const Figures& f) { return f.count("peer_ran") && f.at("peer_ran") > 0; }));
        // The last column counts the rounds in which the clip's final frame was seen on the
        // screen. at("last") relies on the probe printing that figure along with the others on its
        // line.
        std::printf("%-8s %-10s %6zu %8.1f%% %8.0f ms %6.1f%% %8.1f%% %6.0f of %zu\n", kind.name, "Projector",
                    runs.size(), shown, longest, cpu, medianOf(runs, "window"),
                    double(std::count_if(runs.begin(), runs.end(), [](const Figures& f) { return f.at("last") > 0; })),
                    runs.size());
        std::printf("%-8s %-10s %6zu %s %s %s\n", "", "GStreamer", peerRounds, show(peerShown, "%8.1f%%").c_str(),
                    show(peerMedianOf(peerRuns, "peer_longest"), "%8.0f ms").c_str(), show(peerCpu, "%6.1f%%").c_str());
        // The values are matched by position, so their order has to follow the fields of the type
        // judgePlayed takes.
        const videobench::PlayedVerdict verdict =
            videobench::judgePlayed({shown, peerShown, cpu, peerCpu, kind.framesPerSecond, longest});
        const std::string clip = kind.name;
        std::printf("%-8s frames not shown, of the share seen from the pipeline: %s (at most %.0f%%: %s)\n", "",
                    show(verdict.framesMissedPercent, "%.1f%%").c_str(), verdict.framesMissedAllowed,
                    goals.judge(clip + " frames shown against the pipeline", verdict.framesAgainstPeer).c_str());
        // The floor is part of the goal's name, cut to a whole number, so changing it also renames
        // the goal.
        std::printf("%-8s frames shown %.1f%% (at least %.0f%%: %s); longest held %.0f ms (at most %.0f ms: %s)\n", "",
                    shown, verdict.shownFloorPercent,
                    goals.judge(clip + " frames shown, at least " + std::to_string(int(verdict.shownFloorPercent)) + "%",
                                verdict.framesFloor)
                        .c_str(),
                    longest, videobench::kLongestFrameGoalMs,
                    goals.judge(clip + " no frame held over 100 ms", verdict.frameHeld).c_str());
        std::printf("%-8s CPU ratio %s (at most %.1fx: %s)\n", "", show(verdict.cpuRatio, "%.2fx").c_str(),
                    videobench::kCpuRatioGoal, goals.judge(clip + " CPU against the pipeline", verdict.cpu).c_str());
        const double statusIdle = medianOf(runs, "status_idle"), statusPlaying = medianOf(runs, "status_playing");
        const double liveIdle = medianOf(runs, "live_idle"), livePlaying = medianOf(runs, "live_playing");
        // Both ratios go into one verdict, each with a limit of 2.0: status replies of 4 ms idle
        // and 7 ms playing give 1.75, within it, while texts of 10 ms and 25 ms give 2.5, over it.
        const std::string whilePlaying =
            goals.judge(clip + " replies and texts while playing within twice idle",
                        benchsummary::verdict({{benchsummary::Figure(statusPlaying) / statusIdle, 2.0},
                                               {benchsummary::Figure(livePlaying) / liveIdle, 2.0}}));
        std::printf("%-8s status reply idle %.1f ms, playing %.1f ms; text going live idle %.1f ms, playing %.1f ms\n"
                    "%-8s (playing within twice idle: %s); resident memory before the play %.1f MiB, 3 s after it\n"
                    "%-8s stopped %.1f MiB\n",
                    "", statusIdle, statusPlaying, liveIdle, livePlaying, "", whilePlaying.c_str(),
                    medianOf(runs, "resident_before"), "", medianOf(runs, "resident_after"));
    }
}
