// The whole application started and stopped offscreen: every window built and registered, the
// workers running and then joined, the windows' values kept for the next start; the display
// bar with and without a projector program; a song database whose folder cannot be made is
// told in one message.
#include "app_fixture.h"

#include <Presenter/mainwnd/controlwnds.h>
#include <Presenter/mainwnd/defaultsview.h>
#include <Presenter/mainwnd/hostwnd.h>
#include <Presenter/mainwnd/mainwnd.h>
#include <Presenter/mainwnd/panes.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Cantica/guihooks.h>
#include <Panekit/pksplitterwnd.h>

#include <fstream>

using namespace presenter;
using presentertest::AppFixture;
using vell::VLString;

namespace {

int stored(cantica::SongConfig& config, const char* name)
{
    return config.getRegistryInteger(windowsGroup(), VLString(name), -1);
}

// The display bar of the running application.
ControlWnd* displayBar(Presenter& app)
{
    auto* live = dynamic_cast<PKSplitterWnd*>(app.presentationPane()->getPane(3)->getWnd());
    return live ? dynamic_cast<ControlWnd*>(live->getPane(1)->getWnd()) : nullptr;
}

using StartupTest = AppFixture;

TEST_F(StartupTest, WholeApplicationStartsAndStopsOffscreen)
{
    Presenter& app = start();
    ASSERT_NE(app.mainWnd(), nullptr);
    ASSERT_TRUE(app.mainWnd()->hasWindow());
    EXPECT_TRUE(app.initialised());
    EXPECT_EQ(app.GetMainWnd(), app.mainWnd()->widget());
    EXPECT_EQ(app.mainWnd()->widget()->windowTitle().toStdString(), "Presenter - New List");
    ASSERT_NE(app.presentationPane(), nullptr);
    ASSERT_EQ(app.presentationPane()->getPaneCount(), 4);
    // Every view registered itself when its pane made it.
    EXPECT_NE(app.playlistView(), nullptr);
    EXPECT_NE(app.liveView(), nullptr);
    EXPECT_NE(app.selectedItemView(), nullptr);
    EXPECT_NE(app.activeSelectionView(), nullptr);
    EXPECT_NE(app.defaultsView(), nullptr);
    EXPECT_NE(app.playlistControl(), nullptr);
    EXPECT_NE(app.displayListWindow(), nullptr);
    ASSERT_NE(app.selectionPane(), nullptr);
    EXPECT_EQ(app.selectionPane()->activeIndex(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(app.presentationPane()->getPane(i)->currentSize(), 1) << i;
    EXPECT_TRUE(app.advertListener()->running());
    EXPECT_TRUE(app.displays().running());

    // Selection tabs: a view already active changes nothing; another one becomes active.
    SelectionView* songs = app.activeSelectionView();
    app.onCommand(28);
    EXPECT_EQ(app.activeSelectionView(), songs);
    app.onCommand(30);
    EXPECT_EQ(app.selectionPane()->activeIndex(), 2);
    EXPECT_NE(app.activeSelectionView(), songs);
    EXPECT_TRUE(app.selectionPane()->viewWindow(2)->isWindowVisible());
    EXPECT_FALSE(app.selectionPane()->viewWindow(0)->isWindowVisible());

    app.ExitInstance();
    EXPECT_FALSE(app.initialised());
    EXPECT_EQ(app.mainWnd(), nullptr);
    EXPECT_EQ(app.advertListener(), nullptr);
    EXPECT_FALSE(app.displays().running());
    EXPECT_EQ(app.playlistView(), nullptr);
    EXPECT_EQ(app.liveView(), nullptr);
    EXPECT_EQ(app.selectedItemView(), nullptr);
    EXPECT_EQ(app.activeSelectionView(), nullptr);
    EXPECT_EQ(app.defaultsView(), nullptr);
    EXPECT_EQ(app.displayListWindow(), nullptr);
    // The windows kept their values for the next start.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(stored(*config, kColumnWidthValues[size_t(i)]), 0) << kColumnWidthValues[size_t(i)];
    EXPECT_EQ(stored(*config, "state"), kShowNormal);
    EXPECT_GT(stored(*config, "width"), 0);
    EXPECT_EQ(stored(*config, "PlaylistViewHeight") > 0, true);
    EXPECT_GT(stored(*config, DisplayControlWnd::kWidthValue), 0);
}

TEST_F(StartupTest, ClosingTheWindowStopsDisplayNotificationsBeforeAnyWindowGoes)
{
    Presenter& app = start();
    bool initialisedWhileColumnsClosed = true;
    bool closed = false;
    // The display list window is the first to go with the live column; by then the flag that
    // the display threads test must be down.
    QObject::connect(app.displayListWindow(), &QObject::destroyed,
                     [&] { initialisedWhileColumnsClosed = app.initialised(); });
    app.mainWnd()->onClosed = [&] { closed = true; };
    app.mainWnd()->closeWindow();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(app.initialised());
    EXPECT_FALSE(initialisedWhileColumnsClosed);
    EXPECT_EQ(app.displayListWindow(), nullptr);
}

TEST_F(StartupTest, PinnedColumnKeepsItsWidthAcrossARestart)
{
    {
        Presenter& app = start();
        app.displayConfig().setPinned(1, true);
        config->setRegistryInteger(windowsGroup(), VLString("PlaylistPaneWidth"), 260);
        app.ExitInstance();
    }
    config->setRegistryInteger(windowsGroup(), VLString("PlaylistPaneWidth"), 260);
    Presenter& app = start();
    PKSplitterPane* playlistColumn = app.presentationPane()->getPane(1);
    EXPECT_TRUE(playlistColumn->fixed());
    EXPECT_EQ(playlistColumn->currentSize(), 260);
    EXPECT_FALSE(app.presentationPane()->getPane(0)->fixed());
}

TEST_F(StartupTest, DisplayBarHasSixButtonsWithoutAProjectorProgram)
{
    {
        Presenter& app = start();
        ControlWnd* bar = displayBar(app);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getComponentCount(), 6);
        EXPECT_EQ(bar->getComponentByID(23), nullptr);
        // Start Local Projector cannot be reached, but its command still says why nothing starts.
        app.onCommand(23);
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_EQ(script.shown[0], "message: Projector software not installed on this computer");
        app.ExitInstance();
    }
    // A projector program beside the Presenter adds the seventh.
    const std::string program = path_("bin") + "/Projector";
    { std::ofstream(program) << "#!/bin/sh\n"; }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    Presenter& app = start();
    ASSERT_NE(displayBar(app), nullptr);
    EXPECT_EQ(displayBar(app)->getComponentCount(), 7);
    EXPECT_NE(displayBar(app)->getComponentByID(23), nullptr);
}

// The song library's notices shown as the program's window services show them, in a box of
// their own, while the guard lives.
class LibraryNoticesShown {
public:
    explicit LibraryNoticesShown(std::vector<std::string>& shown)
    {
        cantica::setNoticeHook([&shown](const VLString& html, unsigned) { shown.push_back("message: " + html.toUtf8()); });
    }
    ~LibraryNoticesShown() { cantica::setNoticeHook({}); }
    LibraryNoticesShown(const LibraryNoticesShown&) = delete;
    LibraryNoticesShown& operator=(const LibraryNoticesShown&) = delete;
};

TEST_F(StartupTest, SongDatabaseFolderThatCannotBeMadeIsToldInOneNotice)
{
    build();
    // A file where the song database's folder should be: the folder cannot be made, nor the
    // index written.
    const std::string blocker = path_("blocker");
    { std::ofstream(blocker) << "x"; }
    config->setRegistryString(VLString(), VLString("SongDatabaseDir"), VLString(blocker + "/Song Database"));
    const LibraryNoticesShown notices(script.shown);
    Presenter& app = start();
    EXPECT_TRUE(script.shown.empty()) << "a box: " << script.shown.front();
    const std::vector<std::string> notes = newNotices();
    ASSERT_EQ(notes.size(), 1u);
    const std::string& told = notes.back();
    EXPECT_NE(told.find("A data folder could not be created"), std::string::npos) << told;
    EXPECT_NE(told.find(blocker + "/Song Database"), std::string::npos) << told;
    EXPECT_NE(told.find("song database could not be opened"), std::string::npos) << told;
    EXPECT_NE(app.mainWnd(), nullptr);
}

} // namespace
