// The database connection: opening a file, refusing a path SQLite cannot open, closing.
#include <gtest/gtest.h>

#include <Tallydb/dbdatabase.h>

#include <vellrt/vlfile.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class DBDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // buffer.
        std::string pattern = "/tmp/tallydb-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = vell::VLString(pattern.c_str());
    }
    // The test's local database is already destroyed, and so closed, when this runs.
    void TearDown() override { vell::VLFolder::remove(m_folder, true); }

    vell::VLString m_folder;
};

TEST_F(DBDatabaseTest, OpensCreatesAndCloses)
{
    db::DBDatabase database;
    EXPECT_FALSE(database.isOpen());
    vell::VLString path = vell::VLFilename::concatPaths(m_folder, "songs.db");
    ASSERT_EQ(database.open(path), VL_STATUS_SUCCESS);
    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(database.path(), path);
    // The folder started empty, so the file can only come from open().
    EXPECT_TRUE(vell::VLFileInfo::isFile(path));
    database.close();
    EXPECT_FALSE(database.isOpen());
    EXPECT_TRUE(database.path().isEmpty());
}

TEST_F(DBDatabaseTest, RefusesPathsItCannotOpen)
{
    db::DBDatabase database;
    // An empty path is refused before SQLite is called, which would otherwise open a temporary
    // database for it.
    EXPECT_EQ(database.open(""), VL_STATUS_INVALID_ARGUMENT);
    // SQLite creates a missing file but not a missing folder, so this open fails.
    EXPECT_EQ(database.open(vell::VLFilename::concatPaths(m_folder, "missing/songs.db")),
              VL_STATUS_OPERATION_FAILED);
    EXPECT_FALSE(database.isOpen());
}

} // namespace
