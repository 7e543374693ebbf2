// The image and media views inside the running main window: a file copied into the database
// folder while the program runs is listed without a restart.
#include "app_fixture.h"

#include <Presenter/mainwnd/panes.h>
#include <Presenter/selection/folderselectionview.h>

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

using FolderWatchTest = AppFixture;

TEST_F(FolderWatchTest, FilesCopiedIntoTheDatabaseFoldersAreListedWhileRunning)
{
    const std::string images = path_("home/Documents/Lyrana/Image Database");
    const std::string media = path_("home/Documents/Lyrana/Media Database");
    std::filesystem::create_directories(images);
    std::filesystem::create_directories(media);
    Presenter& app = start();
    ASSERT_NE(app.selectionPane(), nullptr);
    // The pane's slots: songs, images, bibles, media.
    auto* imageView = dynamic_cast<FolderSelectionView*>(app.selectionPane()->view(1));
    auto* mediaView = dynamic_cast<FolderSelectionView*>(app.selectionPane()->view(3));
    ASSERT_NE(imageView, nullptr);
    ASSERT_NE(mediaView, nullptr);
    ASSERT_TRUE(imageView->watcher()->complete());
    EXPECT_FALSE(lists(*imageView, "new.png"));

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(images + "/new.png"), "PNG"));
    EXPECT_TRUE(desktop::processEventsUntil([&] { return lists(*imageView, "new.png"); }, kWaitMs));

    std::ofstream(media + "/clip.mp4") << "not really a film";
    EXPECT_TRUE(desktop::processEventsUntil([&] { return lists(*mediaView, "clip.mp4"); }, kWaitMs));
}

} // namespace
