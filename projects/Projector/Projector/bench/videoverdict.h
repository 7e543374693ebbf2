// The video benchmark's goals, judged on one clip's figures (medians over the repetitions):
// every frame shown (at 60 frames a second at least 95% of them), and the Projector's CPU at
// most 1.5 times the plain pipeline's. The frames are read off the screen, and the reading
// misses a few of any player's: the Projector's share of the frames is judged against the
// share the same reading saw the pipeline show in the same run. A figure that was not measured
// (the pipeline did not run) leaves its goal not judged.
#ifndef PROJECTOR_BENCH_VIDEOVERDICT_H
#define PROJECTOR_BENCH_VIDEOVERDICT_H

#include <figure.h>

#include <string>

namespace videobench {

// The plain pipeline the Projector is compared with, as gst-launch-1.0 takes it after the
// clip's "uri=": it decodes, converts and scales on its own threads and draws through X11, as
// a media player does.
inline constexpr const char* kPeerPipeline =
    "uridecodebin ! videoconvert ! videoscale ! video/x-raw,width=1920,height=1080 ! ximagesink";

// One clip's figures: frames shown in % of the clip's, CPU in % of one core over the play.
struct PlayedFigures {
    benchsummary::Figure shown;
    benchsummary::Figure peerShown;
    benchsummary::Figure cpu;
    benchsummary::Figure peerCpu;
    int framesPerSecond = 30;
};

struct PlayedVerdict {
    // Of the frames the reading saw the pipeline show, the share the Projector did not, in %.
    benchsummary::Figure framesMissedPercent;
    double framesMissedAllowed = 0.0;
    benchsummary::Figure cpuRatio;
    std::string frames; // "met", "missed" or "not judged"
    std::string cpu;
    std::string both;
};

inline constexpr double kCpuRatioGoal = 1.5;

inline PlayedVerdict judgePlayed(const PlayedFigures& figures)
{
    using benchsummary::Figure;
    PlayedVerdict verdict;
    verdict.framesMissedAllowed = figures.framesPerSecond >= 60 ? 5.0 : 0.0;
    // A pipeline seen to show nothing gives no share to judge against.
    const Figure seen = figures.peerShown.ran() && figures.peerShown.value() > 0 ? figures.peerShown : Figure();
    verdict.framesMissedPercent = Figure(100.0) - figures.shown / seen * Figure(100.0);
    verdict.cpuRatio = figures.cpu / figures.peerCpu;
    verdict.frames = benchsummary::verdict(verdict.framesMissedPercent, verdict.framesMissedAllowed);
    verdict.cpu = benchsummary::verdict(verdict.cpuRatio, kCpuRatioGoal);
    verdict.both = benchsummary::verdict(
        {{verdict.framesMissedPercent, verdict.framesMissedAllowed}, {verdict.cpuRatio, kCpuRatioGoal}});
    return verdict;
}

} // namespace videobench

#endif
