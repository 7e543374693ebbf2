// The log: levels, handlers and file rotation.
#include <vellrt/vlfile.h>
#include <vellrt/vllog.h>

#include "tempfolder.h"

#include <gtest/gtest.h>


using namespace vell;

TEST(VLLog, FileRotationKeepsTheConfiguredNumberOfFiles)
{
    ScopedTempFolder temp("vllog");
    ASSERT_TRUE(temp.made());
    const VLString& folder = temp.folder();
    VLString path = temp.path("TesselServer.log");
    {
        VLLog log("test");
        ASSERT_EQ(log.setHandler(VLString("file:") + path + VLString(";1024;3")), VL_STATUS_SUCCESS);
        for (int i = 0; i < 200; ++i)
            log.info("line %03d of a log that must rotate several times\n", i);
        log.debug("last line");
        log.setLevel(VLLog::LevelInfo);
        log.debug("dropped by level");
    }
    VLStringArray files = VLFolder::list(folder);
    EXPECT_EQ(files.join(","), VLString("TesselServer.log,TesselServer.log.1,TesselServer.log.2"));
    for (int i = 0; i < files.size(); ++i)
        EXPECT_LE(VLFileInfo::getSize(VLFilename::concatPaths(folder, files[i])), 1024);
    std::string current = readFileBytes(path);
    EXPECT_NE(current.find("DEBUG [test] last line\n"), std::string::npos);
    EXPECT_EQ(current.find("dropped by level"), std::string::npos);
    EXPECT_NE(readFileBytes(path + VLString(".1")).find("INFO  [test] line 1"), std::string::npos);

    VLLog log;
    EXPECT_EQ(log.setHandler("unknown:"), VL_STATUS_INVALID_ARGUMENT);
    EXPECT_NE(log.setHandler(VLString("file:") + folder + VLString("/missing/x.log;0;1")),
              VL_STATUS_SUCCESS);
    log.error("goes nowhere, harmlessly");
}

TEST(VLLog, AHandlerTakesOnlyTheLevelsGivenIt)
{
    ScopedTempFolder temp("vllog");
    ASSERT_TRUE(temp.made());
    const VLString details = temp.path("details.log");
    const VLString notices = temp.path("notices.log");
    {
        VLLog log("test");
        ASSERT_EQ(log.setHandler(VLString("file:") + details), VL_STATUS_SUCCESS);
        ASSERT_EQ(log.addHandler(VLString("file:") + notices, VLLog::LevelInfo), VL_STATUS_SUCCESS);
        log.debug("a detail");
        log.info("a notice");
        log.error("an error");
    }
    const std::string all = readFileBytes(details);
    EXPECT_NE(all.find("a detail"), std::string::npos);
    EXPECT_NE(all.find("a notice"), std::string::npos);
    const std::string some = readFileBytes(notices);
    EXPECT_EQ(some.find("a detail"), std::string::npos);
    EXPECT_NE(some.find("a notice"), std::string::npos);
    EXPECT_NE(some.find("an error"), std::string::npos);
}
