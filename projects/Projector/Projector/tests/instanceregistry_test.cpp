// Instance numbering: three holders, a freed number taken again, the list of running
// instances, and a lock error that is a failure and not ownership.
#include <Projector/workers/instanceregistry.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using projector::InstanceRegistry;
using projector::RunningInstance;
using vell::VLString;

namespace {

// Each test works in a runtime folder of its own, with a base name no Projector uses.
class InstanceRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_oldRuntime = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8().constData(), 1);
    }
    void TearDown() override
    {
        if (m_oldRuntime)
            ::setenv("XDG_RUNTIME_DIR", m_oldRuntime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    const VLString base = VLString("ProjectorTest-{0F4E}");
    QTemporaryDir m_runtime;
    std::optional<std::string> m_oldRuntime;
};

} // namespace

TEST_F(InstanceRegistryTest, ThreeHoldersGetNumbersPortsAndNames)
{
    std::unique_ptr<InstanceRegistry> holders[3];
    const struct {
        int instance;
        int port;
        const char* name;
    } expected[] = {{1, 12000, "Projector"}, {2, 12001, "Projector 2"}, {3, 12002, "Projector 3"}};
    for (int i = 0; i < 3; ++i) {
        holders[i] = std::make_unique<InstanceRegistry>(base);
        ASSERT_EQ(holders[i]->acquire(), VL_STATUS_SUCCESS);
        EXPECT_EQ(holders[i]->instance(), expected[i].instance);
        EXPECT_EQ(holders[i]->defaultPort(), expected[i].port);
        EXPECT_EQ(holders[i]->programName(), VLString(expected[i].name));
    }
    ASSERT_EQ(holders[0]->publish(12000), VL_STATUS_SUCCESS);
    ASSERT_EQ(holders[1]->publish(13000), VL_STATUS_SUCCESS); // --port on the second keeps its number
    ASSERT_EQ(holders[2]->publish(12002), VL_STATUS_SUCCESS);
    const int64_t pid = ::getpid();
    EXPECT_EQ(InstanceRegistry::listRunning(base),
              (std::vector<RunningInstance>{{1, 12000, pid}, {2, 13000, pid}, {3, 12002, pid}}));

    // A closed instance frees its number for the next start, and leaves the list.
    holders[1].reset();
    EXPECT_EQ(InstanceRegistry::listRunning(base), (std::vector<RunningInstance>{{1, 12000, pid}, {3, 12002, pid}}));
    InstanceRegistry next(base);
    ASSERT_EQ(next.acquire(), VL_STATUS_SUCCESS);
    EXPECT_EQ(next.instance(), 2);
    // Without an entry it is not listed yet.
    EXPECT_EQ(InstanceRegistry::listRunning(base).size(), 2u);
}

TEST_F(InstanceRegistryTest, AStaleEntryOfAGoneInstanceIsNotListed)
{
    InstanceRegistry holder(base);
    ASSERT_EQ(holder.acquire(), VL_STATUS_SUCCESS);
    ASSERT_EQ(holder.publish(12000), VL_STATUS_SUCCESS);
    // As a crashed second instance leaves it: the entry written, the lock let go by the system.
    std::FILE* stale = std::fopen(InstanceRegistry::entryPath(base, 2).c_str(), "w");
    ASSERT_NE(stale, nullptr);
    std::fputs("port=12001\npid=999999\n", stale);
    std::fclose(stale);
    EXPECT_EQ(InstanceRegistry::listRunning(base), (std::vector<RunningInstance>{{1, 12000, ::getpid()}}));
}

TEST_F(InstanceRegistryTest, ALockErrorIsAFailureNotOwnership)
{
    // A runtime "folder" that is a file: no lock file can be made in it, whatever the rights.
    const std::string notAFolder = m_runtime.path().toStdString() + "/file";
    std::FILE* file = std::fopen(notAFolder.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    ::setenv("XDG_RUNTIME_DIR", notAFolder.c_str(), 1);
    InstanceRegistry registry(base);
    EXPECT_NE(registry.acquire(), VL_STATUS_SUCCESS);
    EXPECT_EQ(registry.instance(), 0);
    EXPECT_NE(registry.publish(12000), VL_STATUS_SUCCESS);
}
