// The picker's re-read of the song database: songs the song tools add while the leader runs
// are listed at the next pick, and an unchanged database is not read again.
#include <gtest/gtest.h>

#include <Cuecaller/picker/databasefreshness.h>

#include "pickerfixtures.h"

TEST(DatabaseFreshness, ReopensOnlyWhenTheSongFolderOrIndexChanged)
{
    pickertest::SongLibrary library;
    library.add({"Amazing Grace"});
    cantica::SongDatabase& database = library.open();
    ASSERT_EQ(database.fileCount(), 1);
    cuecaller::DatabaseFreshness freshness;
    freshness.markRead(database);
    EXPECT_FALSE(freshness.reopenIfChanged(database));

    // A song written by another program, within the same clock tick as the read.
    library.add({"Be Thou My Vision"});
    EXPECT_TRUE(freshness.reopenIfChanged(database));
    EXPECT_EQ(database.fileCount(), 2);
    EXPECT_FALSE(freshness.reopenIfChanged(database));
}

TEST(DatabaseFreshness, ANeverReadDatabaseIsRead)
{
    pickertest::SongLibrary library;
    library.add({"Amazing Grace"});
    cantica::SongDatabase& database = library.open();
    cuecaller::DatabaseFreshness freshness;
    EXPECT_TRUE(freshness.reopenIfChanged(database));
    EXPECT_EQ(database.fileCount(), 1);
}
