// Video played live on a full-screen Projector beside a plain GStreamer pipeline, in the same
// run and on the same X server: each repetition runs the video probe (videoprobe.cpp) in a
// process of its own and keeps its figures; the summary gives their medians per clip.
#include "videoplay.h"
#include "videoprobe.h"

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

} // namespace

void printVideoPlaySummary()
{
    if (g_runs.empty()) {
        std::printf("\nvideo played live: not run, not judged\n");
        return;
    }
    std::printf("\nvideo played live on a full-screen 1920x1080 Projector beside a GStreamer pipeline\n"
                "(uridecodebin ! videoconvert ! videoscale ! ximagesink) in the same run; screen read every 2.5 ms;\n"
                "medians over the repetitions; CPU in %% of one core over the play\n");
    std::printf("%-8s %-10s %9s %11s %7s %9s %10s\n", "clip", "player", "shown", "longest", "CPU", "window", "last frame");
    for (const VideoClipKind& kind : kVideoClipKinds) {
        const auto found = g_runs.find(kind.name);
        if (found == g_runs.end())
            continue;
        const std::vector<Figures>& runs = found->second;
        const double cpu = medianOf(runs, "cpu"), peerCpu = medianOf(runs, "peer_cpu");
        std::printf("%-8s %-10s %8.1f%% %8.0f ms %6.1f%% %8.1f%% %6.0f of %zu\n", kind.name, "Projector", medianOf(runs, "shown"),
                    medianOf(runs, "longest"), cpu, medianOf(runs, "window"),
                    double(std::count_if(runs.begin(), runs.end(), [](const Figures& f) { return f.at("last") > 0; })),
                    runs.size());
        std::printf("%-8s %-10s %8.1f%% %8.0f ms %6.1f%%\n", "", "GStreamer", medianOf(runs, "peer_shown"),
                    medianOf(runs, "peer_longest"), peerCpu);
        std::printf("%-8s CPU ratio %.2fx (goal at most 1.5x); frames shown goal: %s\n", "", peerCpu > 0 ? cpu / peerCpu : 0.0,
                    kind.framesPerSecond == 60 ? "at least 95%" : "every one");
        std::printf("%-8s status reply idle %.1f ms, playing %.1f ms; text going live idle %.1f ms, playing %.1f ms\n"
                    "%-8s (goal: playing within twice idle); resident memory before the play %.1f MiB, 3 s after it stopped %.1f MiB\n",
                    "", medianOf(runs, "status_idle"), medianOf(runs, "status_playing"), medianOf(runs, "live_idle"),
                    medianOf(runs, "live_playing"), "", medianOf(runs, "resident_before"), medianOf(runs, "resident_after"));
    }
}
