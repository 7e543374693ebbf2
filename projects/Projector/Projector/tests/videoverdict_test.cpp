// The video benchmark's verdict on the figures of runs: a Projector that drops frames (one
// paused 60 ms of every 100 ms showed 78.7% of them) misses the goal, one that shows what the
// pipeline was seen to show meets it, and a goal whose figures were not measured is not judged.
#include <Projector/bench/videoverdict.h>

#include <gtest/gtest.h>

namespace {

using benchsummary::Figure;
using videobench::judgePlayed;
using videobench::PlayedFigures;

TEST(VideoVerdict, JudgesTheFramesAgainstThePipelinesAndTheCpuAgainstItsCpu)
{
    struct Case {
        const char* run;
        PlayedFigures figures;
        const char* frames;
        const char* cpu;
        const char* both;
    };
    const Case cases[] = {
        {"paused 60 ms of every 100 ms", {78.7, 98.3, 19.0, 24.0, 30}, "missed", "met", "missed"},
        {"every frame the pipeline showed", {98.3, 98.3, 27.0, 24.0, 30}, "met", "met", "met"},
        {"more frames than the pipeline was seen to show", {100.0, 97.0, 24.0, 24.0, 30}, "met", "met", "met"},
        {"one frame in a hundred dropped", {97.3, 98.3, 24.0, 24.0, 30}, "missed", "met", "missed"},
        {"60 frames a second, 3% dropped", {95.0, 98.0, 30.0, 24.0, 60}, "met", "met", "met"},
        {"60 frames a second, 10% dropped", {88.0, 98.0, 30.0, 24.0, 60}, "missed", "met", "missed"},
        {"every frame at 1.6 times the CPU", {98.0, 98.0, 38.4, 24.0, 30}, "met", "missed", "missed"},
        {"the pipeline did not run", {98.0, Figure(), 24.0, Figure(), 30}, "not judged", "not judged", "not judged"},
        {"the pipeline was seen to show nothing", {98.0, 0.0, 24.0, 24.0, 30}, "not judged", "met", "not judged"},
        {"frames dropped, the pipeline's CPU unread", {78.7, 98.3, 19.0, Figure(), 30}, "missed", "not judged",
         "missed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        const videobench::PlayedVerdict verdict = judgePlayed(c.figures);
        EXPECT_EQ(verdict.frames, c.frames);
        EXPECT_EQ(verdict.cpu, c.cpu);
        EXPECT_EQ(verdict.both, c.both);
    }
    const videobench::PlayedVerdict paused = judgePlayed(cases[0].figures);
    ASSERT_TRUE(paused.framesMissedPercent.ran());
    EXPECT_NEAR(paused.framesMissedPercent.value(), 100.0 * (1.0 - 78.7 / 98.3), 1e-9);
    EXPECT_NEAR(judgePlayed(cases[6].figures).cpuRatio.value(), 1.6, 1e-9);
}

} // namespace
