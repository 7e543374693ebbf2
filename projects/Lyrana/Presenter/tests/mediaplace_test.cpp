// Where the live medium is: the media times the projectors report, read as they come over the
// network, the report a catch-up goes by, and the end the live record follows the medium to.
#include <Presenter/models/mediaplace.h>
#include <Presenter/models/shownlayers.h>

#include <Beamcore/displaystatus.h>

#include <gtest/gtest.h>

#include <chrono>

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

// A medium stopped where its length ends played to its end (a stop goes back to its start). The
// live record follows the live medium there when it runs forward, on the word of a display that
// had every command since it began to run: one that had them only until before is of an earlier
// run.
TEST(MediaPlace, TheLiveRecordFollowsTheMediumToItsEndOnTheWordOfADisplayThatKnowsItsRun)
{
    const auto status = [](int32_t state, const char* length, const char* position) {
        DisplayStatus made;
        made.setMediaState(state, 100, VLString(length), VLString(position));
        return made;
    };
    EXPECT_TRUE(showsItsEnd(status(kPlayStateStopped, "0:10", "0:10")));
    EXPECT_FALSE(showsItsEnd(status(kPlayStateStopped, "0:10", "0:00"))) << "stopped";
    EXPECT_FALSE(showsItsEnd(status(kPlayStatePlaying, "0:10", "0:10")));
    EXPECT_FALSE(showsItsEnd(status(kPlayStateStopped, "", ""))) << "no length told";

    const VLString clip("/films/clip.avi");
    const struct {
        const char* name;
        int command; // what made it run (1 play, 4 forward, 5 back)
        bool paused; // then paused
        const char* file;
        int followsMs; // the display had every command until then, from when it began to run
        bool follows;
    } rows[] = {
        {"played to its end", 1, false, "/films/clip.avi", 1, true},
        {"wound forward to its end", 4, false, "/films/clip.avi", 1, true},
        {"wound back", 5, false, "/films/clip.avi", 1, false},
        {"paused", 1, true, "/films/clip.avi", 1, false},
        {"another medium", 1, false, "/films/other.avi", 1, false},
        {"of a display that had the commands only until before it ran", 1, false, "/films/clip.avi", -1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ShownLayers layers;
        layers.clearAroundContent(ShownContent::Medium, clip, nullptr);
        layers.openMedium(clip);
        layers.mediaCommand(row.command);
        if (row.paused)
            layers.mediaCommand(2);
        const int stateBefore = layers.mediaState;
        const MediumEnd end{VLString(row.file), 10000, layers.mediumRunFrom + std::chrono::milliseconds(row.followsMs)};
        EXPECT_EQ(layers.followMediumEnd(end), row.follows);
        EXPECT_EQ(layers.mediaState, row.follows ? kMediaEnded : stateBefore);
        if (row.follows) {
            EXPECT_EQ(layers.mediumEndMs, 10000);
        }
    }
}
