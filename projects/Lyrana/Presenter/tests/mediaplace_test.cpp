// Where the live medium is: the media times the projectors report, read as they come over the
// network, and the report a catch-up goes by.
#include <Presenter/models/mediaplace.h>

#include <Beamcore/displaystatus.h>

#include <gtest/gtest.h>

using namespace presenter;
using vell::VLString;

TEST(MediaPlace, ReadsMediaTimesAndRefusesMalformedOnes)
{
    const struct {
        const char* text;
        std::optional<int64_t> ms;
    } cases[] = {
        {"0:03", 3000},
        {"12:34", 754000},
        {"75:00", 4500000},
        {"1:02:03", 3723000},
        {"", std::nullopt},
        {"3", std::nullopt},
        {":03", std::nullopt},
        {"0:", std::nullopt},
        {"0::03", std::nullopt},
        {"-1:00", std::nullopt},
        {"0:03 ", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"99999999999999999999:00", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseMediaTime(VLString(c.text)), c.ms) << "\"" << c.text << "\"";
}

TEST(MediaPlace, TheFreshestReportOfTheMediumSinceItOpenedCounts)
{
    const VLString clip("/films/clip.avi");
    const MediaClock::time_point opened = MediaClock::now();
    const auto at = [&](int ms) { return opened + std::chrono::milliseconds(ms); };
    DisplayStatus paused;
    paused.setMediaState(kPlayStatePaused, 100, VLString("5:00"), VLString("0:03"));
    ASSERT_TRUE(mediaReportOf(clip, paused, at(10)));
    EXPECT_FALSE(mediaReportOf(VLString(), paused, at(10))) << "no medium sent there";
    DisplayStatus nothingOpened;
    nothingOpened.setMediaState(kPlayStateNone, 0, VLString(), VLString("0:00"));
    EXPECT_FALSE(mediaReportOf(clip, nothingOpened, at(10))) << "a projector started again knows nothing";

    const std::vector<MediaReport> reports{
        {clip, kPlayStatePaused, 3000, at(10)},
        {clip, kPlayStatePaused, 20000, at(-10)}, // an earlier showing of the same medium
        {VLString("/films/other.avi"), kPlayStatePaused, 7000, at(30)},
        {clip, kPlayStatePaused, 4000, at(20)},
    };
    const std::optional<MediaReport> freshest = freshestReport(reports, clip, opened);
    ASSERT_TRUE(freshest);
    EXPECT_EQ(freshest->positionMs, 4000);
    EXPECT_FALSE(freshestReport(reports, clip, at(25))) << "none since it opened again";

    // A medium that played when reported has gone on since, as long as it still plays.
    const MediaReport playing{clip, kPlayStatePlaying, 3000, at(0)};
    EXPECT_EQ(positionAt(playing, true, at(1500)), 4500);
    EXPECT_EQ(positionAt(playing, false, at(1500)), 3000);
    EXPECT_EQ(positionAt(*freshest, true, at(1500)), 4000) << "reported paused";
}
