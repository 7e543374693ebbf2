// The image and media views over folders in a temporary folder: listing, the folder watcher,
// the selection across listings, the grid with its keys, and menu 810.
#include "selection_testsupport.h"

#include <Presenter/models/displayconfig.h>
#include <Presenter/selection/folderselectionview.h>

#include <desktop/testing/qtapptest.h>
#include <desktop/wintypes.h>

#include <QDir>
#include <QFile>
#include <QImageReader>

using namespace presenter;
using vell::VLString;

namespace {

// The tests run the image view and the media view over real files in a temporary folder. Each one
// makes a view, lets events run until its first listing is in, then drives it through selectItem,
// onKey or onMenuCommand, and reads the effects from the view and from the presenter's preview,
// playlist and display configuration. Listings arrive later than the change that causes them, so a
// test notes listingCount() and waits for it to grow before it checks anything. kWaitMs bounds
// each of these waits.
constexpr int kWaitMs = 30000;

// A folder gets a trailing slash, so one comparison checks name, kind and order together.
std::vector<std::string> names(const FolderSelectionView& view)
{
    std::vector<std::string> out;
    for (const auto& item : view.items())
        out.push_back(item->name().toUtf8() + (item->isFolder() ? "/" : ""));
    return out;
}

// Waits until the view has read its folder: it is read beside the work.
void listed(const FolderSelectionView& view)
{
    // After the first listing the count stays above zero, so on later calls only listingPending()
    // holds the wait. That works because a view that changes folder reports the listing as pending
    // as soon as selectItem returns.
    ASSERT_TRUE(desktop::processEventsUntil([&] { return view.listingCount() > 0 && !view.listingPending(); }, kWaitMs));
}

// Each test builds its own tree and presenter. The views are locals of the tests, so they are gone
// before the presenter they were given and before the folder, which QTemporaryDir deletes in its
// destructor.
class FolderViewTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir top(root.path());
        ASSERT_TRUE(top.mkpath(QStringLiteral("Nature/Trees")));
        // Hidden, so no view lists it, yet the watcher counts it among its folders.
        ASSERT_TRUE(top.mkpath(QStringLiteral(".cache")));
        presentertest::writePng(root, "b.png", Qt::blue);
        presentertest::writePng(root, "C.PNG", Qt::green);
        presentertest::writePng(root, ".hidden.png", Qt::red);
        presentertest::writePng(root, "Nature/leaf.png", Qt::green);
        writeText("notes.txt", "not a picture");
        // Has a picture's extension but no picture's header: the image view leaves it out, the
        // media view lists it.
        writeText("fake.png", "not a picture either");
    }

    void writeText(const char* name, const char* text)
    {
        QFile file(root.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    VLString rootPath() const { return VLString(root.path().toStdString()); }
    // Gives -1 for a name that is not listed. Tests look positions up by name because each new
    // file can shift them.
    int indexOf(const FolderSelectionView& view, const char* name) const
    {
        for (size_t i = 0; i < view.items().size(); ++i)
            if (view.items()[i]->name() == VLString(name))
                return int(i);
        return -1;
    }

    QTemporaryDir root;
    presentertest::SelectionPresenter app;
};

// A WebP picture is listed only where a plugin reads it: else it would show as one that failed.
TEST(FolderListing, PicturesOfEveryTypeReadHereAreListed)
{
    for (const char* name : {"a.png", "b.JPG", "c.jpeg", "d.gif", "e.bmp"})
        EXPECT_TRUE(hasImageExtension(VLString(name))) << name;
    // The extension needs its dot and must come last: "jpeg" is a bare name, and "b.png.txt" ends
    // in .txt.
    for (const char* name : {"a.txt", "jpeg", "b.png.txt"})
        EXPECT_FALSE(hasImageExtension(VLString(name))) << name;
    EXPECT_EQ(hasImageExtension(VLString("f.WebP")), QImageReader::supportedImageFormats().contains("webp"));
}

TEST_F(FolderViewTest, ListingsOfBothViews)
{
    ImageSelectionView images(app, rootPath(), nullptr);
    listed(images);
    // A widget that was never shown gets its resize event only when it is rendered, so grab() must
    // come before any check that depends on the size.
    images.resize(300, 400);
    (void)images.grab();
    images.scrollDown(); // everything fits: no movement
    EXPECT_EQ(images.scrollPosition(), 0);
    // Folders first, then pictures by their header (capitals too), hidden names never.
    EXPECT_EQ(names(images), (std::vector<std::string>{"Nature/", "C.PNG", "b.png"}));
    MediaSelectionView media(app, rootPath(), nullptr);
    listed(media);
    // Capitals sort before small letters ('C' is 67, 'b' is 98), so C.PNG stands before b.png.
    EXPECT_EQ(names(media), (std::vector<std::string>{"Nature/", "C.PNG", "b.png", "fake.png", "notes.txt"}));

    // A double click on a folder opens it, ".." first; ".." goes back to the top.
    images.selectItem(0, GoLive::Yes, OpenNode::Toggle);
    // The path is relative to the root and changes at once, ahead of the listing. At the top it is
    // empty.
    EXPECT_EQ(images.currentFolder(), VLString("Nature"));
    EXPECT_TRUE(images.items().empty()); // until the folder is read, nothing to click
    listed(images);
    EXPECT_EQ(names(images), (std::vector<std::string>{"../", "Trees/", "leaf.png"}));
    images.selectItem(1, GoLive::Yes, OpenNode::Toggle);
    listed(images);
    // An empty folder still offers the way back, at index 0. The two selections below use it to go
    // from Nature/Trees to Nature and from there to the top.
    EXPECT_EQ(names(images), (std::vector<std::string>{"../"}));
    images.selectItem(0, GoLive::Yes, OpenNode::Toggle);
    listed(images);
    images.selectItem(0, GoLive::Yes, OpenNode::Toggle);
    listed(images);
    EXPECT_EQ(images.currentFolder(), VLString());
    EXPECT_EQ(names(images), (std::vector<std::string>{"Nature/", "C.PNG", "b.png"}));
}

TEST_F(FolderViewTest, WatcherRelistsAfterChangesBelowAndWatchesNewFolders)
{
    ImageSelectionView view(app, rootPath(), nullptr);
    listed(view);
    // The waits below depend on the watcher covering the whole tree; without that they would only
    // run into the time limit.
    ASSERT_TRUE(view.watcher()->complete());
    const int watched = view.watcher()->watchedFolderCount();
    EXPECT_EQ(watched, 4); // the top, Nature, Nature/Trees and .cache

    // A picture two levels down, while the top is shown: one new listing.
    int listings = view.listingCount();
    presentertest::writePng(root, "Nature/Trees/oak.png", Qt::darkGreen);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return view.listingCount() > listings; }, kWaitMs));

    // A new folder is watched from now on: a file copied into it relists too.
    listings = view.listingCount();
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Fresh")));
    ASSERT_TRUE(desktop::processEventsUntil([&] { return view.listingCount() > listings; }, kWaitMs));
    // 4 + 1 = 5: once the listing with the new folder is in, the folder is already watched, which
    // the write into it below needs.
    EXPECT_EQ(view.watcher()->watchedFolderCount(), watched + 1);
    EXPECT_GE(indexOf(view, "Fresh"), 0);
    // Taken before the file is written: a count read later could already include the new listing,
    // and the wait would look for one more.
    listings = view.listingCount();
    presentertest::writePng(root, "Fresh/new.png", Qt::yellow);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return view.listingCount() > listings; }, kWaitMs));
}

TEST_F(FolderViewTest, SelectionFollowsItsNameAcrossListingsAndThePreviewKeepsItsItem)
{
    ImageSelectionView view(app, rootPath(), nullptr);
    listed(view);
    view.selectItem(indexOf(view, "b.png"), GoLive::No, OpenNode::Toggle);
    ASSERT_TRUE(app.preview.item);
    EXPECT_EQ(app.preview.source, -1);
    // Holding a reference keeps the item alive, so the comparison after the relisting is with this
    // very item and not with a new one like it.
    const PlaylistItemRef previewed = app.preview.item;

    presentertest::writePng(root, "A.png", Qt::white); // sorts before b.png
    int listings = view.listingCount();
    // Asked for directly, so the test does not depend on the watcher noticing the file.
    view.relist();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return view.listingCount() > listings; }, kWaitMs));
    // The index moves from 2 to 3, as A.png now stands between Nature and C.PNG. A selection kept
    // by number would have ended on C.PNG.
    EXPECT_EQ(view.selectedIndex(), indexOf(view, "b.png"));
    EXPECT_EQ(view.items()[size_t(view.selectedIndex())]->name(), VLString("b.png"));
    EXPECT_EQ(app.preview.item, previewed);
    EXPECT_EQ(previewed->kind(), kItemImage);

    ASSERT_TRUE(QFile::remove(root.filePath(QStringLiteral("b.png"))));
    listings = view.listingCount();
    view.relist();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return view.listingCount() > listings; }, kWaitMs));
    // With its file gone the selection is cleared; it does not pass to a neighbour.
    EXPECT_EQ(view.selectedIndex(), -1);
}

TEST_F(FolderViewTest, GridKeysAndInsert)
{
    // With the five entries from SetUp these make nine, or five rows of two, enough to put the
    // last row out of view at a height of 400.
    for (const char* name : {"d.png", "e.png", "f.png", "g.png"})
        presentertest::writePng(root, name, Qt::gray);
    MediaSelectionView view(app, rootPath(), nullptr);
    listed(view);
    // Fixed sizes make the column count predictable: two cells of 102 take 204 of the 220 pixels,
    // three would need 306.
    app.displayConfig().thumbnailMaxWidth = 96;
    app.displayConfig().thumbnailPadding = 2;
    view.resize(220, 400);
    (void)view.grab();
    EXPECT_EQ(view.columns(), 2); // 220 / (96 + 3 x 2)
    const int count = int(view.items().size());

    view.onKey(int(VK_UP)); // nothing selected: nothing
    EXPECT_EQ(view.selectedIndex(), -1);
    view.onKey(int(VK_DOWN));
    EXPECT_EQ(view.selectedIndex(), 0);
    view.onKey(int(VK_INSERT)); // a folder: nothing added
    EXPECT_TRUE(app.playlist.added.empty());
    view.onKey(int(VK_END));
    EXPECT_EQ(view.selectedIndex(), count - 1);
    EXPECT_GT(view.scrollPosition(), 0); // the last row came into view
    view.onKey(int(VK_NEXT)); // from the last: nothing
    EXPECT_EQ(view.selectedIndex(), count - 1);
    view.onKey(int(VK_HOME));
    EXPECT_EQ(view.selectedIndex(), 0);
    EXPECT_EQ(view.scrollPosition(), 0);
    // Down goes to the next entry, not the next row: from 0 it reaches 1, still in the top row. A
    // step by row would land on 2, b.png.
    view.onKey(int(VK_DOWN)); // C.PNG
    view.onKey(int(VK_INSERT));
    ASSERT_EQ(app.playlist.added.size(), 1u);
    // Only the insert that added something saved the playlist; the one on the folder did not.
    EXPECT_EQ(app.playlist.autosaves, 1);
}

TEST_F(FolderViewTest, MenuOfPictures)
{
    // The ids in greyed follow the menu's own order, since whole vectors are compared. The row
    // flag enables the two item commands and section the two verse commands; no other line is
    // greyed in these cases.
    struct Case {
        bool row, section;
        std::vector<int> greyed;
    };
    const Case cases[] = {
        {false, false, {kCmdItemBgStretch, kCmdItemBgTile, kCmdVerseBgStretch, kCmdVerseBgTile}},
        {true, false, {kCmdVerseBgStretch, kCmdVerseBgTile}},
        {true, true, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> greyed;
        for (const MenuLine& line : selectionMenuLines(kMenuPicture, c.row, c.section))
            if (!line.enabled)
                greyed.push_back(line.id);
        EXPECT_EQ(greyed, c.greyed);
    }
    EXPECT_EQ(selectionMenuLines(kMenuSongList, false, false).size(), 2u);
    EXPECT_EQ(selectionMenuLines(kMenuSongItem, false, false).size(), 7u);

    ImageSelectionView view(app, rootPath(), nullptr);
    listed(view);
    view.selectItem(indexOf(view, "b.png"), GoLive::No, OpenNode::Toggle);
    view.onMenuCommand(kCmdSongBgTile);
    const DisplayFormat& song = app.displayConfig().format(kFormatSong);
    ASSERT_TRUE(song.backgroundImage);
    // The mode follows the command: tile gives 2 here, stretch gives 0 on the playlist item below.
    EXPECT_EQ(song.backgroundImageMode, 2);
    EXPECT_EQ(song.backgroundImage->width(), 8);

    // The playlist's selected item takes the picture; without one nothing happens.
    view.onMenuCommand(kCmdItemBgStretch);
    // This also covers the song command above: a change to the song format does not save the
    // playlist.
    EXPECT_EQ(app.playlist.autosaves, 0);
    app.playlist.selected = PlaylistItem::create();
    app.playlist.selected->buildFromText(kFormatText, VLString("T"), VLString("x"), VLString(), VLString());
    view.onMenuCommand(kCmdItemBgStretch);
    EXPECT_EQ(app.playlist.autosaves, 1);
    EXPECT_EQ(app.playlist.selected->backgroundImageMode(), 0);
    EXPECT_TRUE(app.playlist.selected->backgroundImage());
    // At least one repaint is required; the exact number is left open.
    EXPECT_GE(app.playlist.repaints, 1);
}

} // namespace
