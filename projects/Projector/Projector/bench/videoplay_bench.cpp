// Video played live on a full-screen Projector beside a plain GStreamer pipeline, in the same
// run and on the same X server: each repetition runs the video probe (videoprobe.cpp) in a
// process of its own and keeps its figures; the summary gives their medians per clip and
// judges the goals on them (videoverdict.h).
#include "videoplay.h"
#include "videoprobe.h"
#include "videoverdict.h"

#include "probeprocess.h"

#include <benchmark/benchmark.h>
#include <benchsummary.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Figures = std::map<std::string, double>;
// Clip name -> the figures of each repetition.
std::map<std::string, std::vector<Figures>> g_runs;

std::string freeDisplay()
{
    for (int number = 90; number < 200; ++number) {
        const std::string n = std::to_string(number);
        if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 && access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0)
            return ":" + n;
    }
    return std::string();
}

// Runs the probe and reads its line of figures; empty when it did not run.
Figures runProbe(const char* clip)
{
    const std::string display = freeDisplay();
    if (display.empty())
        return {};
    const std::optional<std::string> output = benchsummary::runChildOutput(
        probeprocess::besideThisProgram("Projector_core_bench"), {"--video-probe=" + display, std::string("--clip=") + clip});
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
        const Figures figures = runProbe(kind.name);
        state.SetIterationTime(probeprocess::msSince(start) / 1000.0);
        if (figures.empty()) {
            state.SkipWithError("the video probe did not run (an X server, the Projector and x264enc are needed)");
            return;
        }
        g_runs[kind.name].push_back(figures);
        state.counters["shown%"] = figures.at("shown");
        state.counters["peer_shown%"] = figures.at("peer_shown");
        state.counters["cpu%"] = figures.at("cpu");
        state.counters["peer_cpu%"] = figures.at("peer_cpu");
    }
}
BENCHMARK(BM_VideoPlayedBesideAMediaPipeline)
    ->DenseRange(0, int(std::size(kVideoClipKinds)) - 1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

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
    for (const Figures& figures : runs)
        if (figures.count("peer_ran") && figures.at("peer_ran") > 0 && figures.count(name))
            values.push_back(figures.at(name));
    return benchsummary::median(values);
}

} // namespace

void printVideoPlaySummary()
{
    using benchsummary::show;
    if (g_runs.empty()) {
        std::printf("\nvideo played live: not run, not judged\n");
        return;
    }
    std::printf("\nvideo played live on a full-screen 1920x1080 Projector beside the GStreamer pipeline\n"
                "%s in the same run; screen read every 2.5 ms;\n"
                "medians over the repetitions; CPU in %% of one core over the play\n",
                videobench::kPeerPipeline);
    std::printf("%-8s %-10s %9s %11s %7s %9s %10s\n", "clip", "player", "shown", "longest", "CPU", "window", "last frame");
    for (const VideoClipKind& kind : kVideoClipKinds) {
        const auto found = g_runs.find(kind.name);
        if (found == g_runs.end())
            continue;
        const std::vector<Figures>& runs = found->second;
        const double shown = medianOf(runs, "shown"), cpu = medianOf(runs, "cpu");
        const benchsummary::Figure peerShown = peerMedianOf(runs, "peer_shown");
        const benchsummary::Figure peerCpu = peerMedianOf(runs, "peer_cpu");
        std::printf("%-8s %-10s %8.1f%% %8.0f ms %6.1f%% %8.1f%% %6.0f of %zu\n", kind.name, "Projector", shown,
                    medianOf(runs, "longest"), cpu, medianOf(runs, "window"),
                    double(std::count_if(runs.begin(), runs.end(), [](const Figures& f) { return f.at("last") > 0; })),
                    runs.size());
        std::printf("%-8s %-10s %s %s %s\n", "", "GStreamer", show(peerShown, "%8.1f%%").c_str(),
                    show(peerMedianOf(runs, "peer_longest"), "%8.0f ms").c_str(), show(peerCpu, "%6.1f%%").c_str());
        const videobench::PlayedVerdict verdict =
            videobench::judgePlayed({shown, peerShown, cpu, peerCpu, kind.framesPerSecond});
        std::printf("%-8s frames not shown, of the share seen from the pipeline: %s (goal at most %.0f%%: %s)\n"
                    "%-8s CPU ratio %s (goal at most %.1fx: %s); both goals: %s\n",
                    "", show(verdict.framesMissedPercent, "%.1f%%").c_str(), verdict.framesMissedAllowed,
                    verdict.frames.c_str(), "", show(verdict.cpuRatio, "%.2fx").c_str(), videobench::kCpuRatioGoal,
                    verdict.cpu.c_str(), verdict.both.c_str());
        const double statusIdle = medianOf(runs, "status_idle"), statusPlaying = medianOf(runs, "status_playing");
        const double liveIdle = medianOf(runs, "live_idle"), livePlaying = medianOf(runs, "live_playing");
        std::printf("%-8s status reply idle %.1f ms, playing %.1f ms; text going live idle %.1f ms, playing %.1f ms\n"
                    "%-8s (goal: playing within twice idle: %s); resident memory before the play %.1f MiB, 3 s after it\n"
                    "%-8s stopped %.1f MiB\n",
                    "", statusIdle, statusPlaying, liveIdle, livePlaying, "",
                    benchsummary::verdict({{benchsummary::Figure(statusPlaying) / statusIdle, 2.0},
                                           {benchsummary::Figure(livePlaying) / liveIdle, 2.0}})
                        .c_str(),
                    medianOf(runs, "resident_before"), "", medianOf(runs, "resident_after"));
    }
}
