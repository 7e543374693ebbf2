// The registry: typed values, key removal, and several processes sharing one hive.
#include <vellrt/vlregistry.h>

#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using vell::VLString;

namespace {

// Points the registry at a fresh folder of its own, whatever the environment says, so a test
// never touches a real user's settings.
class RegistryTest : public testing::Test {
protected:
    // Runs before each test. The old setting is saved first, and the assertion stops before the
    // variable is changed, so TearDown has the right value to put back even when no folder could
    // be made.
    void SetUp() override
    {
        const char* previous = std::getenv("VL_REGISTRY_DIR");
        // An unset variable is kept as empty text, which TearDown takes as the sign to unset it
        // again.
        m_previous = previous ? previous : "";
        m_temp = std::make_unique<ScopedTempFolder>("vlregistry");
        ASSERT_TRUE(m_temp->made());
        ::setenv("VL_REGISTRY_DIR", m_temp->folder().toUtf8().c_str(), 1);
    }
    // Lets go of the folder object and then restores the variable, because the environment belongs
    // to the whole process and would carry over into later tests.
    void TearDown() override
    {
        m_temp.reset();
        if (m_previous.empty())
            ::unsetenv("VL_REGISTRY_DIR");
        else
            ::setenv("VL_REGISTRY_DIR", m_previous.c_str(), 1);
    }

    // Runs body in a child process and returns its exit code.
    template <typename Body>
    static pid_t fork(Body body)
    {
        // The child inherits the environment, so it works on the same registry folder as the test.
        pid_t pid = ::fork();
        // The body's int becomes the exit status. Leaving through _exit keeps the child from
        // returning into GoogleTest and from running TearDown on the parent's folder.
        if (pid == 0)
            ::_exit(body());
        // The parent gets the pid without waiting, so several children can run side by side;
        // exitCodeOf collects the result.
        return pid;
    }
    // Blocks until the child ends. Death by a signal is reported as 128 plus its number, for
    // example 137 for signal 9, so a crash can't pass for the 0 of success.
    static int exitCodeOf(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::unique_ptr<ScopedTempFolder> m_temp;
    std::string m_previous;
};

constexpr int kUser = VL_REGISTRY_HIVE_USER;
constexpr int kMachine = VL_REGISTRY_HIVE_MACHINE;

} // namespace

TEST_F(RegistryTest, TypedValuesRoundTripAndAbsentOnesGiveTheDefault)
{
    const VLString key = "Software/Orvanta/Tessel";
    EXPECT_EQ(vl_registry_getString(kUser, key, "dateformat", "DD/MM/YYYY"), VLString("DD/MM/YYYY"));
    EXPECT_EQ(vl_registry_getInteger(kUser, key, "count", -4), -4);

    ASSERT_EQ(vl_registry_setString(kUser, key, "dateformat", u"TT.MM.JJJJ \u00e4"), VL_STATUS_SUCCESS);
    ASSERT_EQ(vl_registry_setInteger(kUser, key, "count", -123456), VL_STATUS_SUCCESS);
    ASSERT_EQ(vl_registry_setDouble(kUser, key, "ratio", 0.125), VL_STATUS_SUCCESS);
    ASSERT_EQ(vl_registry_setString(kMachine, key, "datadir", "/srv/data"), VL_STATUS_SUCCESS);

    EXPECT_EQ(vl_registry_getString(kUser, key, "dateformat"), VLString(u"TT.MM.JJJJ \u00e4"));
    EXPECT_EQ(vl_registry_getInteger(kUser, key, "count"), -123456);
    // 0.125 is a power of two and has an exact binary form.
    EXPECT_DOUBLE_EQ(vl_registry_getDouble(kUser, key, "ratio"), 0.125);
    // Hives are apart; key paths and names ignore case and stray separators.
    EXPECT_FALSE(vl_registry_hasValue(kUser, key, "datadir"));
    EXPECT_EQ(vl_registry_getString(kMachine, "/software/ORVANTA//tessel/", "DataDir"),
              VLString("/srv/data"));
    // With 3 as the hive, reading falls back to the caller's default while writing reports a
    // failure.
    EXPECT_EQ(vl_registry_getString(3, key, "datadir", "none"), VLString("none"));
    EXPECT_NE(vl_registry_setString(3, key, "datadir", "x"), VL_STATUS_SUCCESS);

    struct stat info {};
    ASSERT_EQ(::stat(vl_registry_getPath(kUser).toUtf8().c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, RemoveKeyTakesSubKeysButNotLookAlikes)
{
    // Removal has to stop at a separator: windows/Presenter lies below the key and goes, while
    // windowsExtra merely begins with the same letters and stays.
    vl_registry_setString(kUser, "Software/A/windows", "x", "1");
    vl_registry_setString(kUser, "Software/A/windows/Presenter", "y", "2");
    vl_registry_setString(kUser, "Software/A/windowsExtra", "z", "3");
    vl_registry_setString(kUser, "Software/A/%", "w", "4");
    ASSERT_EQ(vl_registry_removeValue(kUser, "Software/A/windows", "x"), VL_STATUS_SUCCESS);
    EXPECT_FALSE(vl_registry_hasValue(kUser, "Software/A/windows", "x"));
    // Removing a value that isn't there counts as success, so callers need not check first.
    EXPECT_EQ(vl_registry_removeValue(kUser, "Software/A/windows", "absent"), VL_STATUS_SUCCESS);

    // The key's own value x is already gone, yet removing the key must still succeed and reach the
    // sub-key.
    ASSERT_EQ(vl_registry_removeKey(kUser, "Software/A/windows"), VL_STATUS_SUCCESS);
    EXPECT_FALSE(vl_registry_hasValue(kUser, "Software/A/windows/Presenter", "y"));
    EXPECT_TRUE(vl_registry_hasValue(kUser, "Software/A/windowsExtra", "z"));
    EXPECT_TRUE(vl_registry_hasValue(kUser, "Software/A/%", "w"));
    EXPECT_NE(vl_registry_removeKey(kUser, "/"), VL_STATUS_SUCCESS); // never the whole hive
}

TEST_F(RegistryTest, ValuesSurviveIntoAnotherProcess)
{
    ASSERT_EQ(vl_registry_setInteger(kUser, "Software/A", "setuppid", 4242), VL_STATUS_SUCCESS);
    // Exit code 1 means the child did not see the parent's value, 2 that its own write failed. The
    // parent then reads what another process wrote after the parent had already used the registry.
    pid_t child = fork([] {
        if (vl_registry_getInteger(kUser, "Software/A", "setuppid") != 4242)
            return 1;
        return vl_registry_setString(kUser, "Software/A", "setupcomplete", "yes") == VL_STATUS_SUCCESS
                   ? 0 : 2;
    });
    ASSERT_EQ(exitCodeOf(child), 0);
    EXPECT_EQ(vl_registry_getString(kUser, "Software/A", "setupcomplete"), VLString("yes"));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kValuesEach = 150;
    // Builds the job for one child. The inner lambda copies which, as it outlives the call that
    // made it. Names run from w1-0 to w1-149 and from w2-0 to w2-149, so neither writer replaces a
    // value of the other.
    auto writer = [](int which) {
        return [which] {
            for (int i = 0; i < kValuesEach; ++i)
            {
                VLString name = VLString::format("w%d-%d", which, i);
                if (vl_registry_setInteger(kUser, "Software/Shared", name, which * 1000 + i) !=
                    VL_STATUS_SUCCESS)
                    return 1;
            }
            return 0;
        };
    };
    pid_t first = fork(writer(1));
    // The second child starts before the first is waited for, so that their writes can overlap.
    pid_t second = fork(writer(2));
    EXPECT_EQ(exitCodeOf(first), 0);
    EXPECT_EQ(exitCodeOf(second), 0);
    // Values are 1000 to 1149 and 2000 to 2149, so a mix-up between writers shows, and the default
    // of -1 can only mean a lost value.
    for (int which = 1; which <= 2; ++which)
        for (int i = 0; i < kValuesEach; ++i)
            ASSERT_EQ(vl_registry_getInteger(kUser, "Software/Shared",
                                             VLString::format("w%d-%d", which, i), -1),
                      which * 1000 + i);
    // 2 times 150 names: none lost and none left over.
    EXPECT_EQ(vl_registry_getValueNames(kUser, "Software/Shared").size(), 2 * kValuesEach);
}
