// The image and media views read their folders and make their thumbnails beside the work: over
// many large photos, and over files that take seconds to open, the window keeps answering, the
// cells show placeholders until their thumbnails come, and a thumbnail is made once per version
// of its file.
#include "selection_testsupport.h"
#include "slowfiles.h"

#include <Presenter/models/displayconfig.h>
#include <Presenter/selection/folderselectionview.h>

#include <desktop/testing/qtapptest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

using namespace presenter;
using vell::VLString;

namespace {

constexpr int kWaitMs = 60000;

class FolderPicturesTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    std::string rootFile(const char* name) const { return root.filePath(QString::fromLatin1(name)).toStdString(); }
    VLString rootPath() const { return VLString(root.path().toStdString()); }

    static bool listed(const FolderSelectionView& view)
    {
        return desktop::processEventsUntil([&] { return view.listingCount() > 0 && !view.listingPending(); }, kWaitMs);
    }
    static const FolderSelectionItem* entry(const FolderSelectionView& view, const char* name)
    {
        for (const auto& item : view.items())
            if (item->name() == VLString(name))
                return item.get();
        return nullptr;
    }
    static int withThumbnails(const FolderSelectionView& view)
    {
        int count = 0;
        for (const auto& item : view.items())
            count += item->thumbnailTried() ? 1 : 0;
        return count;
    }
    static bool allThumbnailsMade(const FolderSelectionView& view)
    {
        return desktop::processEventsUntil([&] { return withThumbnails(view) == int(view.items().size()); }, kWaitMs);
    }

    QTemporaryDir root;
    presentertest::SelectionPresenter app;
};

// A photo of 12 megapixels with a grain (as a camera's, which JPEG cannot squeeze to nothing),
// under count names of its own: each name is a picture of its own to the view.
void writeLargePhotos(const std::string& folder, int count)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    uint32_t state = 11;
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 28);
            line[x] = qRgb(x * 200 / photo.width() + grain, y * 200 / photo.height() + grain, 60 + grain);
        }
    }
    const std::string source = folder + "/.source.jpg";
    ASSERT_TRUE(photo.save(QString::fromStdString(source), "JPEG", 90));
    for (int i = 0; i < count; ++i)
        std::filesystem::create_hard_link(source, folder + "/photo-" + std::to_string(100 + i) + ".jpg");
}

TEST_F(FolderPicturesTest, ThumbnailsOfLargePhotosAreMadeBesideTheWorkOnceForEachVersionOfTheFile)
{
    constexpr int kPhotos = 30;
    writeLargePhotos(root.path().toStdString(), kPhotos);
    ASSERT_FALSE(HasFatalFailure());
    presentertest::WindowAnswers answers;
    ImageSelectionView view(app, rootPath(), nullptr);
    view.resize(1000, 1600); // every cell is drawn
    ASSERT_TRUE(listed(view));
    ASSERT_EQ(view.items().size(), size_t(kPhotos));

    // The first drawing reads no picture: the cells show placeholders, the thumbnails come.
    (void)view.grab();
    EXPECT_LT(withThumbnails(view), kPhotos) << "the thumbnails were made while the view was drawn";
    ASSERT_TRUE(allThumbnailsMade(view)) << withThumbnails(view) << " of " << kPhotos;
    const DisplayConfig& config = app.displayConfig();
    for (const auto& item : view.items()) {
        // Decoded at the size the cell shows (4:3 within 96 x 64).
        EXPECT_EQ(item->thumbnail().size(), QSize(85, 64)) << item->name().toUtf8();
        EXPECT_LE(item->thumbnail().width(), config.thumbnailMaxWidth);
    }

    // Drawn again (and listed again, unchanged), nothing is read again.
    const int made = view.thumbnailsMade();
    EXPECT_EQ(made, kPhotos);
    (void)view.grab();
    int listings = view.listingCount();
    view.relist();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return view.listingCount() > listings; }, kWaitMs));
    (void)view.grab();
    EXPECT_EQ(withThumbnails(view), kPhotos);

    // A file changed (another picture under its name) is read again; the others are not.
    const std::string changed = rootFile("photo-100.jpg");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(changed)));
    QImage red(400, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(changed), "JPEG"));
    listings = view.listingCount();
    view.relist();
    ASSERT_TRUE(desktop::processEventsUntil([&] { return view.listingCount() > listings; }, kWaitMs));
    (void)view.grab();
    ASSERT_TRUE(allThumbnailsMade(view));
    EXPECT_EQ(view.thumbnailsMade(), made + 1);
    const FolderSelectionItem* redOne = entry(view, "photo-100.jpg");
    ASSERT_NE(redOne, nullptr);
    EXPECT_EQ(redOne->thumbnail().size(), QSize(96, 48));
    EXPECT_GT(QColor(redOne->thumbnail().pixel(48, 24)).red(), 200);

    EXPECT_LT(answers.longestGapMs(), presentertest::kWindowBlockedAtMostMs)
        << "the window thread did not answer while the view read its pictures";
}

// A picture on a drive that takes seconds to open (a regular file whose opens the kernel holds),
// and a link to a pipe nobody writes: both views list and draw while they wait, the slow picture
// comes when its file answers, and the pipe is never opened as a picture nor listed as a folder.
TEST_F(FolderPicturesTest, FilesThatTakeSecondsToOpenHoldNoWindow)
{
    presentertest::writePng(root, "a.png", Qt::blue);
    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(QString::fromStdString(rootFile("slow.jpg")), "JPEG"));
    QTemporaryDir elsewhere;
    presentertest::SlowFile pipe(elsewhere.filePath(QStringLiteral("pipe")).toStdString(), presentertest::kSlowFileMs);
    ASSERT_TRUE(pipe.valid());
    std::filesystem::create_symlink(pipe.path(), rootFile("pipe.jpg"));
    presentertest::LeasedFile slow(rootFile("slow.jpg"), presentertest::kSlowFileMs);
    if (!slow.valid())
        GTEST_SKIP() << "this file system takes no leases";

    presentertest::WindowAnswers answers;
    ImageSelectionView images(app, rootPath(), nullptr);
    MediaSelectionView media(app, rootPath(), nullptr);
    for (FolderSelectionView* view : {static_cast<FolderSelectionView*>(&images), static_cast<FolderSelectionView*>(&media)}) {
        view->resize(600, 400);
        (void)view->grab();
    }
    ASSERT_TRUE(desktop::processEventsUntil([&] { return entry(images, "slow.jpg") && entry(media, "slow.jpg"); }, kWaitMs));
    for (FolderSelectionView* view : {static_cast<FolderSelectionView*>(&images), static_cast<FolderSelectionView*>(&media)}) {
        (void)view->grab();
        EXPECT_TRUE(allThumbnailsMade(*view));
    }

    // The image view lists pictures only: the link to the pipe is none. The media view lists
    // it, without a thumbnail.
    EXPECT_EQ(entry(images, "pipe.jpg"), nullptr);
    ASSERT_NE(entry(media, "pipe.jpg"), nullptr);
    EXPECT_TRUE(entry(media, "pipe.jpg")->thumbnail().isNull());
    for (const FolderSelectionView* view : {static_cast<const FolderSelectionView*>(&images), static_cast<const FolderSelectionView*>(&media)}) {
        const FolderSelectionItem* slowOne = entry(*view, "slow.jpg");
        ASSERT_FALSE(slowOne->thumbnail().isNull());
        EXPECT_GT(QColor(slowOne->thumbnail().pixel(10, 10)).green(), 200);
    }
    EXPECT_LT(answers.longestGapMs(), presentertest::kWindowBlockedAtMostMs)
        << "the window thread waited for a file";
}

} // namespace
