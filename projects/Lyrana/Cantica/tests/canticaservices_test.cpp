// The module object's song file services without a window, and the song database's import
// dialogs with stand-in choosers.
#include <gtest/gtest.h>

#include <Cantica/cantica.h>
#include <Cantica/filefilter.h>
#include <Cantica/songdatabase.h>

#include "songdbtesthelpers.h"

#include <vellrt/vlregistry.h>

namespace {

using cantica::theBaseApp;
using vell::VLString;

// Covers four cases: a stored title, an empty title, a file that cannot be parsed and a file that
// does not exist. In the last three the name without folder and extension is expected.
TEST(CanticaServices, SongTitleFallsBackToTheFileName)
{
    songtest::SongDBFolder folder;
    const VLString titled = folder.file("titled.song");
    ASSERT_EQ(songtest::tinySong("Amazing Grace", {"line"}).saveToFile(titled, 1), VL_STATUS_SUCCESS);
    const VLString untitled = folder.file("No Title.song");
    ASSERT_EQ(songtest::tinySong(VLString(), {"line"}).saveToFile(untitled, 1), VL_STATUS_SUCCESS);
    const VLString broken = folder.file("Broken.song");
    // The text stops inside the open info element, so it is not well-formed XML and yields no
    // title.
    songtest::writeBytes(broken, "<?xml version=\"1.0\"?><song><info>");

    EXPECT_EQ(theBaseApp.getSongTitle(titled), VLString("Amazing Grace"));
    EXPECT_EQ(theBaseApp.getSongTitle(untitled), VLString("No Title"));
    EXPECT_EQ(theBaseApp.getSongTitle(broken), VLString("Broken"));
    EXPECT_EQ(theBaseApp.getSongTitle(folder.file("Missing.txt")), VLString("Missing"));
}

TEST(CanticaServices, SettingsComeFromTheMachineHive)
{
    const VLString key("Software/Lyrana/Settings");
    // The two values sit under the same key path but in different hives, so only the hive can
    // explain why one is found and the other is not.
    ASSERT_EQ(vl_registry_setString(VL_REGISTRY_HIVE_MACHINE, key, VLString("Theme"), VLString("dark")),
              VL_STATUS_SUCCESS);
    ASSERT_EQ(vl_registry_setString(VL_REGISTRY_HIVE_USER, key, VLString("UserOnly"), VLString("user")),
              VL_STATUS_SUCCESS);
    EXPECT_EQ(theBaseApp.getSettingsString(VLString("Theme"), VLString("light")), VLString("dark"));
    // The value exists in the user hive, yet the caller's default comes back, which shows that the
    // user hive is not consulted.
    EXPECT_EQ(theBaseApp.getSettingsString(VLString("UserOnly"), VLString("none")), VLString("none"));
    vl_registry_removeKey(VL_REGISTRY_HIVE_MACHINE, key);
    vl_registry_removeKey(VL_REGISTRY_HIVE_USER, key);
}

TEST(CanticaServices, FilterTextsReadAsDescriptionsAndPatterns)
{
    const std::vector<cantica::FileFilter> filters = cantica::parseFileFilter(VLString(cantica::kSongOpenFilter));
    // Asserted because the next lines index the second filter.
    ASSERT_EQ(filters.size(), 6u);
    EXPECT_EQ(filters[1].description, VLString("Song Files (*.song;*.sng;*.xml;*.txt)"));
    EXPECT_EQ(filters[1].patterns.join(VLString(",")), VLString("*.song,*.sng,*.xml,*.txt"));
    EXPECT_EQ(cantica::parseFileFilter(VLString(cantica::kSongSaveFilter)).size(), 3u);
    // A description without a pattern to go with it yields no filter at all.
    EXPECT_TRUE(cantica::parseFileFilter(VLString("Only a description")).empty());
}

TEST(CanticaServices, SongImportDialogsImportWhatIsChosenAndWriteTheIndex)
{
    songtest::SongDBFolder folder;
    cantica::SongDatabase database;
    ASSERT_EQ(database.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    // Until setImportDialogs is called there is nothing to ask, and both imports report that
    // nothing was imported.
    EXPECT_EQ(database.selectAndImportFiles(), 0) << "no dialog installed";
    EXPECT_FALSE(database.selectAndImportFolder());

    const VLString source = folder.file("source");
    ASSERT_EQ(vell::VLFolder::create(source), VL_STATUS_SUCCESS);
    const VLString one = vell::VLFilename::concatPaths(source, VLString("one.song"));
    const VLString two = vell::VLFilename::concatPaths(source, VLString("two.txt"));
    ASSERT_EQ(songtest::tinySong("One", {"first"}).saveToFile(one, 1), VL_STATUS_SUCCESS);
    ASSERT_EQ(songtest::tinySong("Two", {"second"}).saveToFile(two, 2), VL_STATUS_SUCCESS);

    VLString filterSeen;
    vell::VLStringArray chosenFiles;
    VLString chosenFolder;
    // The choosers capture the variables by reference, so changing chosenFiles or chosenFolder
    // later decides what the next dialog call returns.
    database.setImportDialogs(
        [&](const VLString& filter) {
            filterSeen = filter;
            return chosenFiles;
        },
        [&](const VLString&) { return chosenFolder; });
    // chosenFiles is still empty here, and an empty choice counts as cancelling.
    EXPECT_EQ(database.selectAndImportFiles(), 0) << "cancelled";
    chosenFiles.add(one);
    EXPECT_EQ(database.selectAndImportFiles(), 1);
    EXPECT_EQ(filterSeen, VLString(cantica::kSongOpenFilter));
    EXPECT_FALSE(database.changed()) << "the index was written";

    EXPECT_FALSE(database.selectAndImportFolder()) << "cancelled";
    chosenFolder = source;
    // The folder holds one.song, already imported above, and two.txt. The one new file is enough
    // for true, and the count of 2 below shows that one.song was not added a second time.
    EXPECT_TRUE(database.selectAndImportFolder()) << "two.txt is new";
    EXPECT_EQ(database.fileCount(), 2);
    EXPECT_FALSE(database.changed());
    database.close();
}

} // namespace
