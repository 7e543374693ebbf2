// Folder creation with clear failures, and cleaning of names that come from outside.
#include "appconfigtestsupport.h"

#include <Hearth/standardfolders.h>

#include <vellrt/vlfile.h>

#include <gtest/gtest.h>

#include <cerrno>

using util::VLStandardFolders;
using vell::VLString;

TEST(VLStandardFolders, CreatesMissingFoldersWithTheirParents)
{
    TempFolder folder;
    // None of the four levels exists yet, so a call that made only the last one would fail.
    const VLString deep = folder.vl("Orvanta/Lyrana/Song Database/Song Files");
    EXPECT_EQ(VLStandardFolders::ensureFolder(deep), VL_STATUS_SUCCESS);
    EXPECT_TRUE(vell::VLFileInfo::isFolder(deep));
    EXPECT_EQ(VLStandardFolders::ensureFolder(deep), VL_STATUS_SUCCESS);  // already there
}

TEST(VLStandardFolders, ReportsFoldersThatCannotBeMade)
{
    TempFolder folder;
    folder.write("blocker", "a file where a folder should go");
    // The path exists but is a file, so "already there" must not be taken for success. The same
    // status is also left as the last error.
    EXPECT_EQ(VLStandardFolders::ensureFolder(folder.vl("blocker")), VL_STATUS_OPERATION_FAILED);
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_OPERATION_FAILED);
    // Here the system itself refuses, because a parent in the path is a file, and its error number
    // is passed on as the status.
    EXPECT_EQ(VLStandardFolders::ensureFolder(folder.vl("blocker/inside")), vl_status(ENOTDIR));
    EXPECT_EQ(VLStandardFolders::ensureFolder(""), VL_STATUS_INVALID_ARGUMENT);
    // A name of blanks only is treated like an empty one.
    EXPECT_EQ(VLStandardFolders::ensureFolder("   "), VL_STATUS_INVALID_ARGUMENT);
}

TEST(VLStandardFolders, OutsideNamesBecomeOneNameInsideTheFolder)
{
    TempFolder folder;
    // Parent steps, separators, an absolute path, the folder itself, nothing at all and a control
    // character, followed by one ordinary name.
    const char* names[] = {"..", "../../etc", "a/b", "/abs", ".", "", "tab\there", "Orvanta"};
    for (const char* name : names) {
        const VLString clean = VLStandardFolders::cleanName(name);
        EXPECT_FALSE(clean.isEmpty()) << name;
        EXPECT_FALSE(clean.contains("/")) << name;
        EXPECT_NE(clean, VLString("..")) << name;
        EXPECT_NE(clean, VLString(".")) << name;
        // The second name is always "..": joined uncleaned, it would cancel the first and lead
        // back to the folder.
        const VLString joined = VLStandardFolders::joinCleanNames(folder.vl(), name, "..");
        EXPECT_TRUE(vell::VLFilename::isInside(folder.vl(), joined)) << name;
        // The result must be a real entry below the folder, not the folder itself under a longer
        // spelling.
        EXPECT_NE(vell::VLFilename::optimizePath(joined), folder.vl()) << name;
    }
    // Ordinary names must pass unchanged, or existing folders would no longer be found.
    EXPECT_EQ(VLStandardFolders::cleanName("Orvanta"), VLString("Orvanta"));
    EXPECT_EQ(VLStandardFolders::joinCleanNames("/data", "Orvanta", "Lyrana"), VLString("/data/Orvanta/Lyrana"));
}
