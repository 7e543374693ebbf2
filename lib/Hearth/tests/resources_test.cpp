// Localised resource lookup by locale folders and help lookup in the installation's folders.
#include "appconfigtestsupport.h"

#include <Hearth/resources.h>

#include <gtest/gtest.h>
#include <testmain/waituntil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using util::VLResourceLocale;
using util::VLResourceLookup;
using vell::VLString;

TEST(VLResourceLookup, PrefersLocaleFoldersInOrderThenThePlainFolder)
{
    const VLResourceLocale current{"de_CH", "de", 1};
    const VLResourceLocale user{"fr_FR", "fr", 2};
    const VLResourceLocale system{"en_GB", "en", 3};
    const struct {
        std::vector<std::string> files;
        const char* expected;   // relative to the resource folder; "" none
    } cases[] = {
        {{"de_CH/a.ini", "de/a.ini", "a.ini"}, "de_CH/a.ini"},
        {{"de/a.ini", "fr_FR/a.ini", "a.ini"}, "de/a.ini"},
        {{"fr/a.ini", "en_GB/a.ini"}, "fr/a.ini"},
        {{"en/a.ini", "a.ini"}, "en/a.ini"},
        {{"a.ini"}, "a.ini"},
        {{"xx/a.ini"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        for (const std::string& file : c.files)
            folder.write(file);
        folder.makeFolder("de_CH/b.ini");  // a folder of the name never counts
        const VLString expected = *c.expected ? folder.vl(c.expected) : VLString();
        EXPECT_EQ(VLResourceLookup::findResourceFile(folder.vl(), "a.ini", current, user, system),
                  expected) << c.expected;
        EXPECT_EQ(VLResourceLookup::findResourceFile(folder.vl(), "b.ini", current, user, system),
                  VLString());
    }
}

TEST(VLResourceLookup, SameLocaleIsTriedOnceAndOddLocaleNamesStayInside)
{
    TempFolder folder;
    folder.write("resources/a.ini");
    folder.write("escape.ini");
    // Only the user locale's id differs; the system locale repeats the current one's id, so
    // its (different) folder is not looked at.
    const VLResourceLocale current{"de_DE", "de", 1};
    const VLResourceLocale user{"de_DE", "de", 1};
    const VLResourceLocale system{"fr_FR", "fr", 1};
    folder.write("resources/fr_FR/a.ini");
    EXPECT_EQ(VLResourceLookup::findResourceFile(folder.vl("resources"), "a.ini", current, user, system),
              folder.vl("resources/a.ini"));

    const VLResourceLocale hostile{"..", "..", 9};
    EXPECT_EQ(VLResourceLookup::findResourceFile(folder.vl("resources"), "escape.ini", hostile,
                                                 hostile, hostile),
              VLString());
}

TEST(VLResourceLookup, HelpIsFoundInTheInstallationsHelpFolders)
{
    TempFolder folder;
    const VLString install = folder.vl("install");
    const VLString program = folder.vl("app/bin");
    folder.makeFolder("app/bin");

    folder.write("app/help/Lyrana.html");
    EXPECT_EQ(VLResourceLookup::findHelpFile("Lyrana.html", install, program, folder.vl("cwd")),
              folder.vl("app/help/Lyrana.html"));

    folder.write("app/bin/help/Lyrana.html");
    EXPECT_EQ(VLResourceLookup::findHelpFile("Lyrana.html", install, program, folder.vl("cwd")),
              folder.vl("app/bin/help/Lyrana.html"));

    folder.write("install/help/Lyrana.html");
    EXPECT_EQ(VLResourceLookup::findHelpFile("Lyrana.html", install, program, folder.vl("cwd")),
              folder.vl("install/help/Lyrana.html"));

    folder.write("cwd/help/Other.html");
    EXPECT_EQ(VLResourceLookup::findHelpFile("Other.html", install, program, folder.vl("cwd")),
              folder.vl("cwd/help/Other.html"));

    const std::string absolute = folder.write("elsewhere/manual.html");
    EXPECT_EQ(VLResourceLookup::findHelpFile(VLString(absolute), install, program, folder.vl("cwd")),
              VLString(absolute));
    EXPECT_EQ(VLResourceLookup::findHelpFile("Missing.html", install, program, folder.vl("cwd")),
              VLString());
}

// A viewer that has ended is collected at once, not at the next open: the programs that open
// help run for a whole service, and an ended viewer must not stay behind them as a zombie.
TEST(VLResourceLookup, AViewerThatEndsIsCollected)
{
    TempFolder folder;
    const std::string pidFile = folder.sub("viewer.pid");
    folder.write("bin/xdg-open", "#!/bin/sh\necho $$ > '" + pidFile + "'\n", 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.sub("bin") + ":" + oldPath).c_str(), 1);
    const vl_status status = VLResourceLookup::openWithViewer(folder.vl("help.html"));
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(status, VL_STATUS_SUCCESS);

    std::string pid;
    ASSERT_TRUE(suite_testing::waitUntil(
        [&] {
            std::ifstream(pidFile) >> pid;
            return !pid.empty();
        },
        std::chrono::seconds(30)));
    // Until collected, an ended child stays in /proc as a zombie.
    EXPECT_TRUE(suite_testing::waitUntil(
        [&] { return !std::filesystem::exists("/proc/" + pid); }, std::chrono::seconds(30)))
        << "viewer " << pid << " was not collected";
}
