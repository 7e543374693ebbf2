// The video benchmark's goals, judged on one clip's figures: medians over rounds in which the
// Projector and the plain pipeline took turns, so that a machine busy in some of them moves both
// alike. The frames are read off the screen, and the reading misses a few of any player's: the
// Projector's share of the frames is judged against the share the same reading saw the pipeline
// show, within an allowance. Against a pipeline that a busy machine held back too, that ratio
// says little: a floor of its own is judged besides (at 30 frames a second at least 98% of the
// frames, at 60 at least 95%, and no frame held over 100 ms). The Projector's CPU is at most 1.5
// times the pipeline's. The comparisons need a pipeline that played the clip: one that did not
// run, gave no figures, or was seen to show under a quarter of the frames (it failed to start,
// or the reading lost it) gives no comparison, and the goals judged against it are missed, never
// met on a ratio against next to nothing. A figure of the Projector's that was not measured
// leaves its goal not judged.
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

// One clip's figures: frames shown in % of the clip's, the longest a frame stayed on the screen
// in ms, CPU in % of one core over the play.
struct PlayedFigures {
    benchsummary::Figure shown;
    benchsummary::Figure peerShown;
    benchsummary::Figure cpu;
    benchsummary::Figure peerCpu;
    int framesPerSecond = 30;
    benchsummary::Figure longestMs;
};

struct PlayedVerdict {
    // Of the frames the reading saw the pipeline show, the share the Projector did not, in %.
    benchsummary::Figure framesMissedPercent;
    double framesMissedAllowed = 0.0;
    double shownFloorPercent = 0.0;
    benchsummary::Figure cpuRatio;
    // Each "met", "missed" or "not judged".
    std::string framesAgainstPeer;
    std::string framesFloor;
    std::string frameHeld;
    std::string cpu;
    std::string all;
};

inline constexpr double kCpuRatioGoal = 1.5;
// Under this share of the frames seen, the pipeline did not play the clip.
inline constexpr double kPeerPlayedPercent = 25.0;
inline constexpr double kLongestFrameGoalMs = 100.0;

// The share of the frames a clip must show on its own: at 60 frames a second a frame lasts
// 16.7 ms, and a few lost to a busy moment are not seen.
inline double shownFloorPercent(int framesPerSecond)
{
    return framesPerSecond >= 60 ? 95.0 : 98.0;
}

inline PlayedVerdict judgePlayed(const PlayedFigures& figures)
{
    using benchsummary::Figure;
    PlayedVerdict verdict;
    verdict.shownFloorPercent = shownFloorPercent(figures.framesPerSecond);
    verdict.framesMissedAllowed = 100.0 - verdict.shownFloorPercent;
    // A pipeline that did not play the clip gives nothing to judge against: the comparisons fail.
    const bool peerPlayed = figures.peerShown.ran() && figures.peerShown.value() >= kPeerPlayedPercent;
    const Figure seen = peerPlayed ? figures.peerShown : Figure::failure();
    const Figure peerCpu = peerPlayed && figures.peerCpu.ran() ? figures.peerCpu : Figure::failure();
    verdict.framesMissedPercent = Figure(100.0) - figures.shown / seen * Figure(100.0);
    verdict.cpuRatio = figures.cpu / peerCpu;
    const Figure notShown = Figure(100.0) - figures.shown;
    verdict.framesAgainstPeer = benchsummary::verdict(verdict.framesMissedPercent, verdict.framesMissedAllowed);
    verdict.framesFloor = benchsummary::verdict(notShown, 100.0 - verdict.shownFloorPercent);
    verdict.frameHeld = benchsummary::verdict(figures.longestMs, kLongestFrameGoalMs);
    verdict.cpu = benchsummary::verdict(verdict.cpuRatio, kCpuRatioGoal);
    verdict.all = benchsummary::verdict({{verdict.framesMissedPercent, verdict.framesMissedAllowed},
                                         {notShown, 100.0 - verdict.shownFloorPercent},
                                         {figures.longestMs, kLongestFrameGoalMs},
                                         {verdict.cpuRatio, kCpuRatioGoal}});
    return verdict;
}

} // namespace videobench

#endif
