// The image cache: one image per file, counted handles, the memory budget, reloads of files
// that failed, and many threads at once.
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <Trellis/cachedimage.h>
#include <desktop/testing/qtapptest.h>

#include "imagefiles.h"

namespace {

using vell::VLString;

class ImageCacheTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    VLString path(const char* name) const { return VLString(qpath(name).toStdString()); }
    QString qpath(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }
    void writePng(const char* name, int side = 8, QColor colour = Qt::red)
    {
        ASSERT_TRUE(writeImage(qpath(name), solidImage(side, side, colour), "PNG"));
    }

    QTemporaryDir m_folder;
};

TEST_F(ImageCacheTest, OneImagePerFileWhateverItsName)
{
    writePng("a.png");
    writePng("A.png");
    CachedImageManager cache;
    EXPECT_EQ(cache.findOrCreate(VLString()), nullptr);
    EXPECT_EQ(cache.size(), 0u);

    const CachedImageRef first = cache.findOrCreate(path("a.png"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isLoaded());
    EXPECT_EQ(first->id(), 1u);
    EXPECT_EQ(first->filename(), path("a.png"));
    EXPECT_EQ(cache.findOrCreate(path("a.png")), first);
    EXPECT_EQ(cache.add(path("a.png")), first);
    EXPECT_EQ(cache.find(path("a.png")), first);

    // Another spelling of the same file, and a name that differs in case only.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("sub")));
    const VLString roundabout(m_folder.filePath(QStringLiteral("sub/../a.png")).toStdString());
    EXPECT_EQ(cache.findOrCreate(roundabout), first);
    const CachedImageRef other = cache.findOrCreate(path("A.png"));
    EXPECT_NE(other, first);
    EXPECT_EQ(other->id(), 2u);
    EXPECT_EQ(cache.find(path("missing.png")), nullptr);
}

TEST_F(ImageCacheTest, EveryHandleCountsOneReference)
{
    writePng("a.png");
    CachedImageManager cache;
    CachedImageRef first = cache.findOrCreate(path("a.png"));
    EXPECT_EQ(cache.holders(path("a.png")), 1);
    CachedImageRef second = cache.add(path("a.png"));
    CachedImageRef third = cache.add(first);
    EXPECT_EQ(cache.holders(path("a.png")), 3);
    cache.remove(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(cache.holders(path("a.png")), 2);
    third.reset();
    EXPECT_EQ(cache.holders(path("a.png")), 1);
    CachedImageRef none;
    cache.remove(none);
    EXPECT_EQ(cache.add(CachedImageRef()), nullptr);
}

TEST_F(ImageCacheTest, ImageReleasedByAllHoldersIsFreedBeyondTheBudget)
{
    writePng("a.png", 64);
    CachedImageManager cache(0);
    CachedImageRef one = cache.findOrCreate(path("a.png"));
    CachedImageRef two = cache.add(one);
    const std::weak_ptr<const CachedImage> watch = one;
    const unsigned id = one->id();
    cache.remove(one);
    cache.trim();
    EXPECT_FALSE(watch.expired()); // still held by two
    EXPECT_EQ(cache.unheldBytes(), 0u);
    cache.remove(two);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(cache.size(), 0u);
    // Loaded again when asked again, under a new id.
    const CachedImageRef again = cache.findOrCreate(path("a.png"));
    EXPECT_TRUE(again->isLoaded());
    EXPECT_GT(again->id(), id);
}

TEST_F(ImageCacheTest, KeepsRecentlyUsedImagesWithinTheBudget)
{
    writePng("a.png", 32);
    writePng("b.png", 32);
    writePng("c.png", 32);
    // The bytes an image keeps to show and send it: the file's own here (the three files are
    // alike); its pixels are counted by the prepared pictures' own budget.
    const std::size_t imageBytes = std::size_t(QFileInfo(qpath("a.png")).size());
    CachedImageManager cache(2 * imageBytes);
    std::weak_ptr<const CachedImage> a;
    std::weak_ptr<const CachedImage> b;
    std::weak_ptr<const CachedImage> c;
    {
        CachedImageRef held = cache.findOrCreate(path("a.png"));
        a = held;
        cache.remove(held);
        held = cache.findOrCreate(path("b.png"));
        b = held;
        cache.remove(held);
        EXPECT_FALSE(a.expired());
        EXPECT_EQ(cache.unheldBytes(), 2 * imageBytes);
        // A hit makes a the most recent, so c pushes b out.
        held = cache.findOrCreate(path("a.png"));
        cache.remove(held);
        held = cache.findOrCreate(path("c.png"));
        c = held;
        cache.remove(held);
    }
    EXPECT_FALSE(a.expired());
    EXPECT_TRUE(b.expired());
    EXPECT_FALSE(c.expired());
    EXPECT_LE(cache.unheldBytes(), cache.memoryBudget());

    // A held image is never freed, whatever the budget.
    const CachedImageRef held = cache.findOrCreate(path("a.png"));
    cache.setMemoryBudget(0);
    EXPECT_TRUE(held->isLoaded());
    EXPECT_TRUE(c.expired());
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(ImageCacheTest, FileThatFailedIsLoadedOnceItAppearsOrChanges)
{
    writePng("exists.png");
    CachedImageManager cache;
    const CachedImageRef missing = cache.findOrCreate(path("later.png"));
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_EQ(missing->id(), 0u);
    EXPECT_EQ(cache.findOrCreate(path("later.png")), missing); // nothing changed: no retry
    EXPECT_EQ(cache.findOrCreate(path("exists.png"))->id(), 1u);

    writePng("later.png");
    const CachedImageRef appeared = cache.findOrCreate(path("later.png"));
    EXPECT_TRUE(appeared->isLoaded());
    EXPECT_EQ(appeared->id(), 2u);
    EXPECT_FALSE(missing->isLoaded()); // what a holder has does not change under it

    ASSERT_TRUE(writeBytes(qpath("broken.png"), QByteArray("half written")));
    const CachedImageRef broken = cache.findOrCreate(path("broken.png"));
    EXPECT_FALSE(broken->isLoaded());
    writePng("broken.png");
    EXPECT_TRUE(cache.findOrCreate(path("broken.png"))->isLoaded());
}

TEST_F(ImageCacheTest, PictureChangedOnDiskIsPreparedAgainAndOneThatWentIsKept)
{
    writePng("photo.png", 8, Qt::red);
    CachedImageManager cache;
    const CachedImageRef first = cache.findOrCreate(path("photo.png"));
    ASSERT_TRUE(first->isLoaded());
    EXPECT_FALSE(cache.changedOnDisk(first));
    EXPECT_EQ(cache.findPrepared(path("photo.png")), first);

    // The operator saves a new version (another size): the next request prepares it again,
    // while the handle held keeps the picture read before.
    writePng("photo.png", 12, Qt::blue);
    EXPECT_TRUE(cache.changedOnDisk(first));
    EXPECT_EQ(cache.findPrepared(path("photo.png")), nullptr) << "a changed picture was given as prepared";
    const CachedImageRef again = cache.findOrCreate(path("photo.png"));
    ASSERT_NE(again, first);
    EXPECT_EQ(again->width(), 12);
    EXPECT_EQ(first->width(), 8);
    EXPECT_TRUE(cache.changedOnDisk(first)) << "the handle given before shows the old picture";
    EXPECT_FALSE(cache.changedOnDisk(again));
    EXPECT_EQ(cache.findPrepared(path("photo.png")), again);

    // A file that went (a drive pulled) keeps what it was read as.
    ASSERT_TRUE(QFile::remove(qpath("photo.png")));
    EXPECT_FALSE(cache.changedOnDisk(again));
    EXPECT_EQ(cache.findOrCreate(path("photo.png")), again);
}

// What a window asks for without reading: a stand-in that names the file until the picture was
// prepared (elsewhere), then the prepared picture; and the small copy every prepared picture
// keeps for the operator's sample boxes.
TEST_F(ImageCacheTest, StandInUntilPreparedAndASmallCopyOfEachPicture)
{
    ASSERT_TRUE(writeImage(qpath("wide.png"), solidImage(400, 100, Qt::green), "PNG"));
    CachedImageManager cache;
    EXPECT_EQ(cache.preparedOrPending(VLString()), nullptr);
    const CachedImageRef standIn = cache.preparedOrPending(path("wide.png"));
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->pending());
    EXPECT_FALSE(standIn->isLoaded());
    EXPECT_EQ(standIn->filename(), path("wide.png"));
    EXPECT_EQ(cache.size(), 0u) << "the stand-in read or listed the file";
    EXPECT_EQ(cache.current(standIn), standIn); // not prepared yet

    const CachedImageRef prepared = cache.findOrCreate(path("wide.png"));
    ASSERT_TRUE(prepared->isLoaded());
    EXPECT_EQ(cache.current(standIn), prepared);
    EXPECT_EQ(cache.current(prepared), prepared);
    EXPECT_EQ(cache.preparedOrPending(path("wide.png")), prepared);
    EXPECT_EQ(prepared->preview().size(), CSize(160, 40));
    EXPECT_EQ(prepared->preview().image().pixelColor(80, 20), QColor(Qt::green));

    // A picture smaller than the copy's bound is its own copy; one that did not load has none.
    writePng("small.png", 8);
    EXPECT_EQ(cache.findOrCreate(path("small.png"))->preview().size(), CSize(8, 8));
    EXPECT_FALSE(cache.findOrCreate(path("missing.png"))->preview().isLoaded());
    EXPECT_FALSE(cache.findOrCreate(path("missing.png"))->pending());
}

TEST_F(ImageCacheTest, ConcurrentRequestsShareOneLoadPerFile)
{
    const char* names[] = {"t0.png", "t1.png", "t2.png"};
    for (const char* name : names)
        writePng(name, 16);
    CachedImageManager cache;
    constexpr int kThreads = 8;
    constexpr int kRounds = 50;
    std::vector<std::vector<const CachedImage*>> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            for (int round = 0; round < kRounds; ++round) {
                const char* name = names[(t + round) % 3];
                CachedImageRef handle = cache.add(path(name));
                if (round % 5 == 0) {
                    CachedImageRef extra = cache.add(handle);
                    cache.remove(extra);
                }
                if (round < 3)
                    seen[t].push_back(handle.get());
                cache.remove(handle);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Every thread saw the same three images, loaded with ids 1 to 3.
    std::set<const CachedImage*> distinct;
    for (const auto& images : seen)
        distinct.insert(images.begin(), images.end());
    EXPECT_EQ(distinct.size(), 3u);
    std::set<unsigned> ids;
    for (const char* name : names)
        ids.insert(cache.findOrCreate(path(name))->id());
    EXPECT_EQ(ids, (std::set<unsigned>{1, 2, 3}));
}

TEST_F(ImageCacheTest, ProcessCacheServesTheLibrary)
{
    writePng("global.png");
    CachedImageRef image = theImageMgr.add(path("global.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isLoaded());
    EXPECT_GE(image->id(), 1u);
    theImageMgr.remove(image);
}

} // namespace
