// Starting the setup program: its argument list, failures to start, and which recorded
// "setuppid" values are waited for.
#include "appconfigtestsupport.h"

#include <Hearth/appconfig.h>
#include <Hearth/setuplaunch.h>

#include <vellrt/vlfile.h>
#include <vellrt/vlprocess.h>
#include <vellrt/vlregistry.h>

#include <gtest/gtest.h>

#include <cerrno>

using util::VLAppConfig;
using vell::VLString;

namespace {

class SetupLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usePrivateRegistry();
        // A program folder with a blank and a quote in its name: the argument list must carry
        // paths as they are.
        m_programDir = m_folder.vl("Program Files/it's here");
        m_folder.makeFolder("Program Files/it's here");
        m_config = std::make_unique<VLAppConfig>("", m_programDir);
        m_name = VLString("HearthSetup-") +
                 VLString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_config->init(m_name);
    }
    void TearDown() override
    {
        vl_registry_removeKey(VL_REGISTRY_HIVE_MACHINE, m_config->getRegistryKey());
    }
    // A stand-in setup program that records how many arguments it got and each of them.
    void writeRecordingSetup(const std::string& name)
    {
        m_record = m_folder.sub("record.txt");
        m_folder.write("Program Files/it's here/" + name,
                       "#!/bin/sh\n"
                       "printf '%s\\n' \"$#\" > '" + m_record + "'\n"
                       "for a; do printf '%s\\n' \"$a\" >> '" + m_record + "'; done\n",
                       0755);
    }
    void recordSetupPid(pid_t pid)
    {
        m_config->setRegistryInteger("", "setuppid", static_cast<int32_t>(pid),
                                     VLAppConfig::HiveMachine);
    }

    TempFolder m_folder;
    VLString m_programDir;
    VLString m_name;
    std::string m_record;
    std::unique_ptr<VLAppConfig> m_config;
};

} // namespace

TEST_F(SetupLaunchTest, StartsTheSetupWithThisProgramsPathAsItsOneArgument)
{
    writeRecordingSetup("Site Setup");
    m_config->setProductValue(util::PRODUCT_SETUP, "Site Setup");
    ASSERT_TRUE(m_config->runSetup()) << vl_status_getText(m_config->status());
    EXPECT_EQ(readWholeFile(m_record), "1\n" + vell::VLFilename::getProgramPath().toUtf8() + "\n");
}

TEST_F(SetupLaunchTest, ReportsASetupThatCannotStart)
{
    EXPECT_FALSE(m_config->runSetup());  // no PRODUCT_SETUP at all
    EXPECT_EQ(m_config->status(), VL_STATUS_NOT_FOUND);

    m_config->setProductValue(util::PRODUCT_SETUP, "missing-setup");
    EXPECT_FALSE(m_config->runSetup());
    EXPECT_EQ(m_config->status(), VL_STATUS_NOT_FOUND);

    m_folder.write("Program Files/it's here/not-executable", "#!/bin/sh\nexit 0\n", 0644);
    m_config->setProductValue(util::PRODUCT_SETUP, "not-executable");
    EXPECT_FALSE(m_config->runSetup());
    EXPECT_EQ(m_config->status(), vl_status(EACCES));

    // A name from the product file may not reach outside the program folder.
    writeRecordingSetup("../escaped-setup");
    m_folder.write("escaped-setup", "#!/bin/sh\ntouch '" + m_folder.sub("ran") + "'\n", 0755);
    m_config->setProductValue(util::PRODUCT_SETUP, "../escaped-setup");
    EXPECT_FALSE(m_config->runSetup());
    EXPECT_FALSE(vell::VLFileInfo::exists(m_folder.vl("ran")));
}

TEST_F(SetupLaunchTest, AStaleSetupPidOfAnotherProgramIsNotWaitedFor)
{
    writeRecordingSetup("setup");
    m_config->setProductValue(util::PRODUCT_SETUP, "setup");
    vell::VLProcess unrelated;
    vell::VLStringArray arguments;
    arguments.add("60");
    ASSERT_EQ(unrelated.start("/bin/sleep", arguments), VL_STATUS_SUCCESS);
    recordSetupPid(unrelated.pid());

    EXPECT_TRUE(m_config->runSetup());
    EXPECT_TRUE(unrelated.isRunning());  // runSetup came back while it still runs
    unrelated.terminate(true);
    unrelated.wait();
}

TEST_F(SetupLaunchTest, WaitsForTheSetupProcessThatTookOver)
{
    // The setup program is a copy of sleep: started by runSetup with a path as its argument it
    // ends at once, while a second instance of it (the one that "took over") runs on and
    // records its id.
    std::filesystem::copy_file("/bin/sleep", m_folder.sub("Program Files/it's here/setup"));
    ::chmod(m_folder.sub("Program Files/it's here/setup").c_str(), 0755);
    m_config->setProductValue(util::PRODUCT_SETUP, "setup");

    vell::VLProcess tookOver;
    vell::VLStringArray arguments;
    arguments.add("1");
    ASSERT_EQ(tookOver.start(m_folder.vl("Program Files/it's here/setup"), arguments), VL_STATUS_SUCCESS);
    ASSERT_TRUE(util::VLSetupLaunch::isProcessOf(tookOver.pid(), m_folder.vl("Program Files/it's here/setup")));
    recordSetupPid(tookOver.pid());

    EXPECT_TRUE(m_config->runSetup());
    // runSetup returns once the process is no longer a running setup program (its
    // /proc/<pid>/exe is gone), which happens while it exits, a moment before its parent can
    // reap it: so its end is awaited here, with a generous limit.
    EXPECT_FALSE(util::VLSetupLaunch::isProcessOf(tookOver.pid(), m_folder.vl("Program Files/it's here/setup")));
    EXPECT_EQ(tookOver.wait(60000), VL_STATUS_SUCCESS);
}
