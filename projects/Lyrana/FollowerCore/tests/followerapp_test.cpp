// Instance numbering and the application skeleton's names, the placement of the main window,
// and the state trace file.
#include <FollowerCore/followerapp.h>
#include <FollowerCore/placement.h>
#include <FollowerCore/statetrace.h>

#include <LeaderSync/leaderprotocol.h>

#include <Hearth/appconfig.h>
#include <desktop/testing/qtapptest.h>

#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>

using followercore::FollowerApp;
using followercore::PlacementForm;
using followercore::WindowPlacement;
using vell::VLString;

namespace {

// Checks how several follower instances share one configuration, where a main window is placed,
// and what the state trace writes. The instance test keeps three applications alive together, each
// with its own store object under the same name, so that numbers, option groups and the preferred
// leader can be compared between them. The placement tests run a table of stored rectangles and a
// write and read back. The trace test reads its file while the trace is still open.
const followercore::FollowerIdentity kIdentity{"Tester", nullptr, 0x7E57, 9};

class FollowerAppTest : public desktop::testing::QtAppTest {};

} // namespace

TEST_F(FollowerAppTest, ThreeInstancesAreNumberedAndKeepTheirOwnGroupsButShareThePreference)
{
    const VLString base("FollowerCoreTest-{instances}");
    std::vector<std::unique_ptr<util::VLAppConfig>> stores;
    std::vector<std::unique_ptr<FollowerApp>> apps;
    // The applications must live side by side: a number is free again once its holder is gone, as
    // the end of this test shows.
    for (int i = 0; i < 3; ++i) {
        stores.push_back(std::make_unique<util::VLAppConfig>(VLString("FollowerCoreTest")));
        apps.push_back(std::make_unique<FollowerApp>(*stores.back(), kIdentity, followercore::LeaderRules{}, base));
    }
    const char* titles[] = {"Tester", "Tester 2", "Tester 3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(apps[size_t(i)]->instanceNumber(), i + 1);
        EXPECT_EQ(apps[size_t(i)]->title(), VLString(titles[i]));
        EXPECT_EQ(stores[size_t(i)]->getProgramName(), VLString(titles[i]));
        EXPECT_EQ(apps[size_t(i)]->optionsGroup(), VLString("options/") + VLString(titles[i]));
        EXPECT_EQ(apps[size_t(i)]->windowsGroup(), VLString("windows/") + VLString(titles[i]));
    }
    // Each instance's own option, one preferred leader for all.
    apps[1]->prepareFollowing();
    stores[1]->setRegistryInteger(apps[1]->optionsGroup(), VLString("SelectionMode"), 0);
    // The second instance wrote 0 in its own group, so the first finds nothing in its group and
    // gets back the default 1 passed here.
    EXPECT_EQ(stores[0]->getRegistryInteger(apps[0]->optionsGroup(), VLString("SelectionMode"), 1), 1);
    apps[1]->leaders().onLeaderAdded(Connection(VLString("a"), VLString("127.0.0.1"), 1));
    apps[1]->leaders().selectLeader(0);
    // The third instance prepares only after the second has selected "a", and so finds that choice
    // through its own store.
    apps[2]->prepareFollowing();
    EXPECT_EQ(apps[2]->leaders().preferredLeader(), VLString("a"));

    // The second one ends; the next start takes its number again.
    apps[1].reset();
    util::VLAppConfig again(VLString("FollowerCoreTest"));
    FollowerApp next(again, kIdentity, followercore::LeaderRules{}, base);
    EXPECT_EQ(next.instanceNumber(), 2);
}

TEST(PlacementTest, StoredRectanglesAreUsedOnlyWhenTheyFit)
{
    // The left edge is negative, as with a second monitor to the left, so a negative stored
    // position can still be on the screen.
    const CRect screen(-1920, 0, 1920, 1080);
    struct Case {
        const char* name;
        WindowPlacement stored;
        PlacementForm form;
        CRect expected;
    };
    // Stored values are position, size and state, while CRect takes edges: 100, 50, 800, 600
    // becomes right 900 and bottom 650. States 1 and 3 use the rectangle; 2 and 5 fall back to the
    // form's default. The default column is 200 wide, from -1920 to -1720. A left of 1920 equals
    // the screen's right edge and already counts as outside.
    const Case cases[] = {
        {"nothing stored", {}, PlacementForm::WholeScreen, screen},
        {"nothing stored, column", {}, PlacementForm::LeftColumn, CRect(-1920, 0, -1720, 1080)},
        {"normal", {false, 100, 50, 800, 600, 1}, PlacementForm::WholeScreen, CRect(100, 50, 900, 650)},
        {"maximised on the left screen", {false, -1900, 10, 800, 600, 3}, PlacementForm::WholeScreen,
         CRect(-1900, 10, -1100, 610)},
        {"minimised", {false, 100, 50, 800, 600, 2}, PlacementForm::WholeScreen, screen},
        {"default state", {false, 100, 50, 800, 600, 5}, PlacementForm::WholeScreen, screen},
        {"no height", {false, 100, 50, 800, 0, 1}, PlacementForm::WholeScreen, screen},
        {"off the screen", {false, 1920, 50, 800, 600, 1}, PlacementForm::WholeScreen, screen},
        {"column stored", {false, 0, 0, 200, 900, 1}, PlacementForm::LeftColumn, CRect(0, 0, 200, 900)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CRect placed = followercore::placeMainWindow(c.stored, screen, c.form);
        EXPECT_EQ(placed.left, c.expected.left);
        EXPECT_EQ(placed.top, c.expected.top);
        EXPECT_EQ(placed.right, c.expected.right);
        EXPECT_EQ(placed.bottom, c.expected.bottom);
    }
}

TEST(PlacementTest, AMinimisedWindowIsStoredAsNormalAndReadBack)
{
    util::VLAppConfig store(VLString("FollowerCoreTest"));
    const WindowPlacement written{true, 10, 20, 300, 400, WindowPlacement::kShowMinimized};
    followercore::writePlacement(store, VLString("Placed"), written);
    // Only the state may differ after reading back; the flag, position and size must survive
    // unchanged.
    WindowPlacement expected = written;
    expected.state = WindowPlacement::kShowNormal;
    EXPECT_EQ(followercore::readPlacement(store, VLString("Placed")), expected);
}

TEST(StateTraceTest, OneFlushedLinePerMessageAndTheOptionFromTheCommandLine)
{
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/trace.txt";
    followercore::StateTrace trace;
    ASSERT_EQ(trace.open(path), VL_STATUS_SUCCESS);
    // This message carries a value of -1, printed as a number; the next has neither field, so both
    // show as "-".
    trace.record(leadersync::buildLeaderMessage(4, 2, -1), VLString("size=3"));
    trace.record(leadersync::buildActionOnly(8), VLString("size=3"));
    trace.recordConnection(false, VLString("size=3 status=\"Lost\""));
    trace.recordConnection(true, VLString("size=0"));
    // A title from the leader with a line break stays on its line.
    trace.recordConnection(true, VLString("songs=[Line one\nLine two (G)]"));
    // The trace is still open here, so these lines can be read only because each one was flushed.
    std::ifstream file(path);
    std::string first, second, lost, joined, title, rest;
    std::getline(file, first);
    std::getline(file, second);
    std::getline(file, lost);
    std::getline(file, joined);
    std::getline(file, title);
    EXPECT_EQ(first, "action=4 index=2 value=-1 -> size=3");
    EXPECT_EQ(second, "action=8 index=- value=- -> size=3");
    EXPECT_EQ(lost, "disconnected -> size=3 status=\"Lost\"");
    EXPECT_EQ(joined, "connected -> size=0");
    EXPECT_EQ(title, "connected -> songs=[Line one\\nLine two (G)]");
    // Five events gave exactly five lines; a raw line break in the title would have left a sixth.
    EXPECT_FALSE(std::getline(file, rest));
    // Opening creates a file but not its folder, so a path in a missing folder must report an
    // error.
    EXPECT_NE(followercore::StateTrace().open(folder.path().toStdString() + "/missing/trace.txt"), VL_STATUS_SUCCESS);

    const char* argv[] = {"Cuetaker", "--trace-state", "/tmp/x", "--trace-state"};
    // With a count of 3 the repeated option at the end is not looked at; with 2 the option has
    // lost its file and the result is empty.
    EXPECT_EQ(followercore::traceStatePath(3, argv), "/tmp/x");
    EXPECT_EQ(followercore::traceStatePath(2, argv), "");
}
