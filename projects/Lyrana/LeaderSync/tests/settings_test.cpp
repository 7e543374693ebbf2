// The follower server's settings in group "options/" + the program name: the port, the
// connection cap and the allow-list, with out-of-range values keeping the defaults.
#include <LeaderSync/followermanager.h>

#include <Hearth/appconfig.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace leadersync;
using vell::VLString;

namespace {

// The test program runs with its own registry folder; by hand it makes one.
void usePrivateRegistry()
{
    // A folder that is already set and not empty is kept, so the test program's own registry is
    // never replaced.
    if (const char* set = std::getenv("VL_REGISTRY_DIR"); set && *set)
        return;
    // mkdtemp overwrites the X's in place, so the pattern must be a writable array. setenv copies
    // the text, so the array may go when the function returns.
    char pattern[] = "/tmp/leadersync-registryXXXXXX";
    ::setenv("VL_REGISTRY_DIR", ::mkdtemp(pattern), 1);
}

TEST(FollowerSettings, ReadFromTheProgramsOptions)
{
    // Runs before config exists, so the folder is in place before this test's first registry
    // access.
    usePrivateRegistry();
    util::VLAppConfig config(VLString("LeaderSyncTest"));
    config.setProgramInfo(util::VLAppInfo(0x4C59, 0, "Cuecaller", 1, 0, 11, 100));
    // The group ends in the name given to setProgramInfo, not in the name config was built with.
    const VLString group("options/Cuecaller");
    struct Case {
        int32_t port;
        int32_t cap;
        const char* allowed;
        int32_t expectedPort;
        size_t expectedCap;
        bool allowsLan;
    } cases[] = {
        {12000, 5, "", 12000, 5, true},
        {0, 0, "10.0.0.0/8", kDefaultLeaderPort, 64, false},
        {70000, -3, "192.168.1.0/24", kDefaultLeaderPort, 64, true},
        {-1, 1, "not an address", kDefaultLeaderPort, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed);
        config.setRegistryInteger(group, VLString(kFollowerPortSetting), c.port);
        config.setRegistryInteger(group, VLString(kMaxFollowersSetting), c.cap);
        config.setRegistryString(group, VLString(kAllowedFollowersSetting), VLString(c.allowed));
        const FollowerManagerOptions options = FollowerManagerOptions::fromSettings(config);
        EXPECT_EQ(options.port, c.expectedPort);
        EXPECT_EQ(options.maxFollowers, c.expectedCap);
        EXPECT_EQ(options.access.isAllowed(vell::VLIPAddress(VLString("192.168.1.40")),
                                           vell::VLIPAddress(VLString("192.168.1.5"))),
                  c.allowsLan);
        EXPECT_EQ(options.program.name(), VLString("Cuecaller"));
    }
    // Without this the last case's values would still be stored, and the checks below would not
    // see the defaults.
    config.removeRegistryKey(group);
    const FollowerManagerOptions defaults = FollowerManagerOptions::fromSettings(config);
    EXPECT_EQ(defaults.port, kDefaultLeaderPort);
    EXPECT_EQ(defaults.maxFollowers, 64u);
    EXPECT_TRUE(defaults.access.ranges().empty());
}

} // namespace
