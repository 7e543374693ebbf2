// The demo songs the run script puts into a new song database: each one loads with its title,
// key and every section.
#include <Cantica/song.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(DemoSongs, EveryBundledSongLoadsWhole)
{
    const fs::path folder = fs::path(SUITE_TEST_DATA_DIR) / "../../../../../resources/demo-songs";
    int songs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".song")
            continue;
        ++songs;
        cantica::Song song;
        ASSERT_EQ(song.loadFromFile(vell::VLString(entry.path().string())), VL_STATUS_SUCCESS) << entry.path();
        EXPECT_EQ(song.info().title().toUtf8(), entry.path().stem().string());
        EXPECT_FALSE(song.info().getAttribute(vell::VLString("key")).isEmpty()) << entry.path();
        EXPECT_GE(song.getSectionCount(), 2) << entry.path();
    }
    EXPECT_GT(songs, 0);
}
