// The video benchmark's verdict on the figures of runs: a Projector that drops frames misses the
// goal, also beside a pipeline that a busy machine held back further (a Projector stopped for
// 60 ms of every 100 ms showed 59.7% of the frames while the pipeline was seen to show 40.0%);
// one that shows what the pipeline was seen to show meets it; beside a pipeline that did not
// play the clip (it did not run, or was seen to show 0.3% of the frames) the comparisons are
// missed, never met on a ratio against next to nothing; a goal of the Projector's figures that
// were not measured is not judged.
#include <Projector/bench/videoverdict.h>

#include <gtest/gtest.h>

namespace {

using benchsummary::Figure;
using videobench::judgePlayed;
using videobench::PlayedFigures;

TEST(VideoVerdict, JudgesTheFramesAgainstThePipelineAndAFloorOfTheirOwnAndTheCpuAgainstItsCpu)
{
    struct Case {
        const char* run;
        PlayedFigures figures; // shown, pipeline shown, CPU, pipeline CPU, frames a second, longest held
        const char* againstPeer;
        const char* floor;
        const char* held;
        const char* cpu;
        const char* all;
    };
    const Case cases[] = {
        {"stopped 60 ms of every 100 ms, beside a busy pipeline", {59.7, 40.0, 19.0, 24.0, 30, 93.0},
         "met", "missed", "met", "met", "missed"},
        {"stopped 60 ms of every 100 ms", {80.0, 98.3, 19.0, 24.0, 30, 93.0}, "missed", "missed", "met", "met", "missed"},
        {"every frame the pipeline showed", {98.3, 98.3, 27.0, 24.0, 30, 50.0}, "met", "met", "met", "met", "met"},
        {"more frames than the pipeline was seen to show", {100.0, 97.0, 24.0, 24.0, 30, 40.0}, "met", "met", "met",
         "met", "met"},
        {"one frame in a hundred dropped", {98.0, 99.0, 24.0, 24.0, 30, 70.0}, "met", "met", "met", "met", "met"},
        {"three frames in a hundred dropped", {97.0, 99.5, 24.0, 24.0, 30, 70.0}, "missed", "missed", "met", "met",
         "missed"},
        {"one frame held for a fifth of a second", {99.0, 99.0, 24.0, 24.0, 30, 200.0}, "met", "met", "missed", "met",
         "missed"},
        {"60 frames a second, 3% dropped", {95.5, 98.0, 30.0, 24.0, 60, 40.0}, "met", "met", "met", "met", "met"},
        {"60 frames a second, 10% dropped", {88.0, 98.0, 30.0, 24.0, 60, 40.0}, "missed", "missed", "met", "met",
         "missed"},
        {"every frame at 1.6 times the CPU", {98.0, 98.0, 38.4, 24.0, 30, 40.0}, "met", "met", "met", "missed", "missed"},
        {"the pipeline did not run", {98.0, Figure(), 24.0, Figure(), 30, 40.0}, "missed", "met", "met", "missed",
         "missed"},
        {"the pipeline was seen to show nothing", {98.0, 0.0, 24.0, 24.0, 30, 40.0}, "missed", "met", "met", "missed",
         "missed"},
        {"the pipeline was seen to show 0.3% of the frames", {1.0, 0.3, 24.0, 24.0, 30, 40.0}, "missed", "missed",
         "met", "missed", "missed"},
        {"frames dropped, the pipeline's CPU unread", {78.7, 98.3, 19.0, Figure(), 30, 93.0}, "missed", "missed", "met",
         "missed", "missed"},
        {"the Projector's longest frame unread", {98.3, 98.3, 24.0, 24.0, 30, Figure()}, "met", "met", "not judged",
         "met", "not judged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        const videobench::PlayedVerdict verdict = judgePlayed(c.figures);
        EXPECT_EQ(verdict.framesAgainstPeer, c.againstPeer);
        EXPECT_EQ(verdict.framesFloor, c.floor);
        EXPECT_EQ(verdict.frameHeld, c.held);
        EXPECT_EQ(verdict.cpu, c.cpu);
        EXPECT_EQ(verdict.all, c.all);
    }
    const videobench::PlayedVerdict paused = judgePlayed(cases[1].figures);
    ASSERT_TRUE(paused.framesMissedPercent.ran());
    EXPECT_NEAR(paused.framesMissedPercent.value(), 100.0 * (1.0 - 80.0 / 98.3), 1e-9);
    EXPECT_NEAR(judgePlayed(cases[9].figures).cpuRatio.value(), 1.6, 1e-9);
    EXPECT_TRUE(judgePlayed(cases[12].figures).framesMissedPercent.failed());
}

} // namespace
