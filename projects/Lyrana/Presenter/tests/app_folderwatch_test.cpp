// The image and media views inside the running main window: while a database folder is empty
// its view says where the files go, and a file copied into it while the program runs is listed
// without a restart.
#include "app_fixture.h"

#include <Presenter/mainwnd/panes.h>
#include <Presenter/selection/folderselectionview.h>

#include <Cantica/songconfig.h>

#include <desktop/testing/qtapptest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

using namespace presenter;
using presentertest::AppFixture;
using vell::VLString;

namespace {

constexpr int kWaitMs = 30000;

bool lists(const FolderSelectionView& view, const char* name)
{
    for (const auto& item : view.items())
        if (item->name() == VLString(name))
            return true;
    return false;
}

// The folder views take their folders from the programs' configuration (theAppConfig), the one
// the program hands to its application object; here it is the fixture's for the test's length.
class FolderWatchTest : public AppFixture {
protected:
    void TearDown() override
    {
        AppFixture::TearDown();
        cantica::theAppConfig() = m_saved;
    }

    // build() and the whole start-up, with theAppConfig reading this fixture's folders.
    Presenter& startWithFixtureConfig()
    {
        Presenter& made = build();
        EXPECT_TRUE(config->init());
        cantica::theAppConfig() = *config;
        EXPECT_TRUE(made.InitInstance()) << made.failure().toUtf8();
        return made;
    }

private:
    const cantica::SongConfig m_saved = cantica::theAppConfig();
};

// Pixels of view's picture that differ from its bottom right corner (the background), in its
// upper half, where an empty view's words are.
int writtenPixels(FolderSelectionView& view)
{
    const QImage shown = view.grab().toImage();
    const QColor background = shown.pixelColor(shown.width() - 2, shown.height() - 2);
    int written = 0;
    for (int y = 0; y < shown.height() / 2; ++y)
        for (int x = 0; x < shown.width() - 20; ++x)
            written += shown.pixelColor(x, y) != background ? 1 : 0;
    return written;
}

TEST_F(FolderWatchTest, EmptyDatabaseFoldersSayWhereFilesGoAndFilesCopiedInAreListedWhileRunning)
{
    const std::string images = path_("home/Documents/Lyrana/Image Database");
    const std::string media = path_("home/Documents/Lyrana/Media Database");
    std::filesystem::create_directories(images);
    std::filesystem::create_directories(media);
    Presenter& app = startWithFixtureConfig();
    ASSERT_NE(app.selectionPane(), nullptr);
    // The pane's slots: songs, images, bibles, media.
    auto* imageView = dynamic_cast<FolderSelectionView*>(app.selectionPane()->view(1));
    auto* mediaView = dynamic_cast<FolderSelectionView*>(app.selectionPane()->view(3));
    ASSERT_NE(imageView, nullptr);
    ASSERT_NE(mediaView, nullptr);
    ASSERT_TRUE(imageView->watcher()->complete());
    // The folders are read beside the work.
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return imageView->listingCount() > 0 && mediaView->listingCount() > 0; }, kWaitMs));
    EXPECT_FALSE(lists(*imageView, "new.png"));

    // Each empty view names the files it shows and the folder it watches, on its pane.
    const std::pair<FolderSelectionView*, std::string> empty[] = {{imageView, images}, {mediaView, media}};
    for (const auto& [view, folder] : empty) {
        SCOPED_TRACE(folder);
        const std::string text = view->emptyText().toStdString();
        EXPECT_NE(text.find(view == imageView ? "No pictures" : "No media files"), std::string::npos) << text;
        EXPECT_NE(text.find(std::filesystem::path(folder).lexically_normal().string()), std::string::npos) << text;
        view->resize(300, 300);
        EXPECT_GT(writtenPixels(*view), 100);
    }

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(images + "/new.png"), "PNG"));
    EXPECT_TRUE(desktop::processEventsUntil([&] { return lists(*imageView, "new.png"); }, kWaitMs));
    EXPECT_TRUE(imageView->emptyText().isEmpty());

    std::ofstream(media + "/clip.mp4") << "not really a film";
    EXPECT_TRUE(desktop::processEventsUntil([&] { return lists(*mediaView, "clip.mp4"); }, kWaitMs));
    EXPECT_TRUE(mediaView->emptyText().isEmpty());
}

} // namespace
