// Service control against a stand-in systemctl: names, states, controls, configuration.
#include <Hearth/servicecontrol.h>

#include "servicetestsupport.h"

#include <gtest/gtest.h>

using util::VLService;

namespace {

// What "systemctl show" prints for a unit that is loaded but not running; tests append further
// properties to it.
const std::string kLoadedInactive = "LoadState=loaded\nActiveState=inactive\nSubState=dead\n";

} // namespace

TEST(VLService, RejectsInvalidNamesWithoutAskingTheManager)
{
    FakeServiceManager manager;
    // Among these are an empty name, names with path separators or blanks, one that systemctl
    // would take for an option, and one with a shell separator.
    for (const char* name : {"", "../etc/passwd", "a b", "-H", "a;reboot", "dir/unit", ".hidden"}) {
        VLService service;
        service.setPaths(manager.paths());
        EXPECT_EQ(service.open(name), VL_STATUS_INVALID_ARGUMENT) << name;
        EXPECT_FALSE(service.isOpen());
    }
    EXPECT_EQ(manager.calls(), "");
}

TEST(VLService, FailsCleanlyWhenNoServiceManagerAnswers)
{
    util::VLServiceManagerPaths paths;
    paths.systemctl = "/nonexistent/systemctl";
    VLService service;
    service.setPaths(paths);
    EXPECT_EQ(service.open("sample"), VL_STATUS_OPERATION_FAILED);
    EXPECT_EQ(service.state(), util::kServiceUnknown);
    // After a failed open the object stays usable: controls return false and leave the reason in
    // the last error.
    EXPECT_FALSE(service.start(0));
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_OPERATION_FAILED);
}

TEST(VLService, OpensLoadedUnitsOnlyAndRefusesASecondOpen)
{
    FakeServiceManager manager;
    VLService service;
    service.setPaths(manager.paths());
    EXPECT_EQ(service.open("missing"), VL_STATUS_NOT_FOUND);

    manager.setUnitState("sample.service", kLoadedInactive);
    // The failed open before this must leave the object closed, or this one would answer
    // ALREADY_OPEN.
    ASSERT_EQ(service.open("sample"), VL_STATUS_SUCCESS);
    EXPECT_EQ(service.name(), "sample");
    EXPECT_EQ(service.open("sample"), VL_STATUS_ALREADY_OPEN);
    EXPECT_NE(manager.calls().find("show --no-pager -p"), std::string::npos);
    // The suffix is added for systemctl only, while name() keeps the short form. The "--" ends the
    // options, so a unit name can't be read as one.
    EXPECT_NE(manager.calls().find("-- sample.service"), std::string::npos);
}

TEST(VLService, MapsSystemdStates)
{
    // A reloading unit still serves and counts as running, a failed one has ended and counts as
    // stopped. A word without a mapping gives unknown rather than a guess.
    const struct {
        const char* active;
        util::VLServiceState state;
    } cases[] = {
        {"active", util::kServiceRunning},      {"reloading", util::kServiceRunning},
        {"inactive", util::kServiceStopped},    {"failed", util::kServiceStopped},
        {"activating", util::kServiceStartPending}, {"deactivating", util::kServiceStopPending},
        {"maintenance", util::kServiceUnknown},
    };
    FakeServiceManager manager;
    manager.setUnitState("sample.service", kLoadedInactive);
    VLService service("sample", false, manager.paths());
    ASSERT_TRUE(service.isOpen());
    for (const auto& c : cases) {
        // The state changes behind the back of the open service, so state() has to ask systemctl
        // again each time instead of keeping the answer from open().
        manager.setUnitState("sample.service", std::string("LoadState=loaded\nActiveState=") + c.active + "\n");
        EXPECT_EQ(service.state(), c.state) << c.active;
    }
}

TEST(VLService, StartAndStopDriveTheUnitAndWait)
{
    FakeServiceManager manager;
    manager.setUnitState("sample.service", kLoadedInactive);
    VLService service("sample", false, manager.paths());
    ASSERT_TRUE(service.isOpen());

    EXPECT_TRUE(service.start(5000));
    EXPECT_TRUE(service.isRunning());
    // With --no-block systemctl returns once the job is queued, so waiting for the new state is up
    // to VLService.
    EXPECT_NE(manager.calls().find("start --no-block --no-ask-password -- sample.service"), std::string::npos);
    // Already running: nothing is sent and the answer is false, with a status of its own
    // (1 would read as EPERM, a permission error).
    manager.clearCalls();
    EXPECT_FALSE(service.start(0));
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_ALREADY_IN_STATE);
    EXPECT_EQ(manager.calls().find("start"), std::string::npos);

    EXPECT_TRUE(service.stop(5000));
    EXPECT_TRUE(service.isStopped());
    EXPECT_FALSE(service.stop(0));
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_ALREADY_IN_STATE);
    // Pausing is refused as not supported, a status different from the one for a unit that is
    // already in the wanted state.
    EXPECT_FALSE(service.pause(0));
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_NOT_SUPPORTED);
}

TEST(VLService, ReportsRefusalUnknownStateAndTimeout)
{
    FakeServiceManager manager;
    manager.setUnitState("sample.service", kLoadedInactive);
    VLService service("sample", false, manager.paths());
    ASSERT_TRUE(service.isOpen());

    manager.failVerb("start");
    EXPECT_FALSE(service.start(0));
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_OPERATION_FAILED);

    // A state nobody knows never counts as started.
    manager.setUnitState("sample.service", "LoadState=loaded\nActiveState=something-new\n");
    EXPECT_FALSE(service.stop(0));
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_OPERATION_FAILED);

    // The unit stays in activation: the wait ends with a time-out.
    manager.setUnitState("sample.service", "LoadState=loaded\nActiveState=activating\n");
    // The start verb is still set to fail here, yet a time-out is expected: for a unit already
    // activating the outcome comes from the 600 ms wait, not from a refused command.
    EXPECT_FALSE(service.start(600));
    EXPECT_EQ(vl_status_getLastError(), VL_STATUS_TIMEOUT);
}

TEST(VLService, ReadsConfigurationAndFindsUnitsByDisplayName)
{
    FakeServiceManager manager;
    // A service that was never opened answers with zero and empty text.
    VLService never;
    EXPECT_EQ(never.getStartType(), 0u);
    EXPECT_TRUE(never.getDisplayName().isEmpty());

    manager.write("units/sample.service", "[Unit]\nDescription=Sample 100%% Server\n");
    // The same unit as systemctl reports it: the percent sign is already single and ExecStart is a
    // structure from which the program path must be picked.
    manager.setUnitState("sample.service",
                         kLoadedInactive + "Description=Sample 100% Server\nUnitFileState=enabled\n"
                         "ExecStart={ path=/usr/bin/sample ; argv[]=/usr/bin/sample ; ignore_errors=no }\n"
                         "Requires=network.target basic.target\nDynamicUser=yes\nUser=\n"
                         "RequiredBy=other.service\n");
    VLService service;
    service.setPaths(manager.paths());
    // With false the text is taken as a unit name only, and its blanks make it invalid. With true
    // it is also compared with descriptions, ignoring case.
    EXPECT_EQ(service.open("sample 100% server", false), VL_STATUS_INVALID_ARGUMENT);
    ASSERT_EQ(service.open("SAMPLE 100% SERVER", true), VL_STATUS_SUCCESS);
    EXPECT_EQ(service.name(), "sample");
    EXPECT_EQ(service.getDisplayName(), "Sample 100% Server");
    EXPECT_EQ(service.getStartType(), util::kServiceAutoStart);
    EXPECT_EQ(service.getProgramName(), "/usr/bin/sample");
    // A dynamic user has no fixed account, so the empty User value is passed on as it is.
    EXPECT_EQ(service.getServiceStartName(), "");
    vell::VLStringArray list;
    service.getDependencies(list);
    // The Requires value is split at the blank: "network.target basic.target" gives two entries in
    // their given order.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1], "basic.target");
    // The list still holds two entries here, so a size of 1 shows that the call replaces the
    // content instead of appending.
    service.getDependents(list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0], "other.service");
}
