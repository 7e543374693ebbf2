// Pictures prepared beside the operator's work: a playlist of 200 photos opens with every row
// there at once, and the window thread keeps answering (a timer on it keeps firing) while the
// workers prepare them, with how far they are at the window's foot; each row takes its picture
// once it is prepared. The playlist's and the live pane's previews draw what is decoded already,
// and a logo or background picture is prepared beside the work as well. A row taken live before
// its picture is prepared goes live only while it is the operator's last choice, the live keys
// pressed meanwhile are its own, and one that waits long is told.
#include "app_fixture.h"
#include "slowfiles.h"

#include <Presenter/app/livedisplay.h>
#include <Presenter/mainwnd/mainwnd.h>
#include <Presenter/models/displayobject.h>
#include <Presenter/views/liveview.h>
#include <Presenter/views/playlistview.h>

#include <Trellis/cachedimage.h>
#include <Trellis/preparedpicture.h>
#include <vellrt/vlfile.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace presenter;
using vell::VLString;

namespace {

constexpr int kPhotos = 200;
// Far more than the window thread ever needs between two ticks of its timer, far less than
// preparing the photos takes: only a wait for the workers (or a hang) passes it.
constexpr qint64 kBlockedAtMostMs = 3000;

class PreparingTest : public presentertest::AppFixture {};

// A photo-like JPEG (colour fields with a grain) under count names of its own: the image cache
// takes each name as a photo of its own, as it does distinct photos.
std::vector<std::string> writePhotos(const std::string& folder, int count)
{
    std::filesystem::create_directories(folder);
    QImage image(1600, 1200, QImage::Format_RGB32);
    uint32_t state = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 28);
            line[x] = qRgb(x * 240 / image.width() + grain, y * 240 / image.height() + grain, 90 + grain);
        }
    }
    const std::string source = folder + "/photo.jpg";
    EXPECT_TRUE(image.save(QString::fromStdString(source), "JPEG", 90));
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        files.push_back(folder + "/photo-" + std::to_string(i) + ".jpg");
        std::filesystem::create_hard_link(source, files.back());
    }
    return files;
}

std::string writePlaylist(const std::string& path, const std::vector<std::string>& files)
{
    std::string text = "<?xml version=\"1.0\"?>\n<presenteritemlist>\n";
    for (const std::string& file : files)
        text += "<item type=\"image\"><image>" + file + "</image></item>\n";
    text += "</presenteritemlist>\n";
    EXPECT_EQ(vell::VLFile::writeAtomically(VLString(path), text.data(), text.size()), VL_STATUS_SUCCESS);
    return path;
}

int rowsWithoutPicture(const PlaylistModel& playlist)
{
    return int(std::count_if(playlist.items().begin(), playlist.items().end(), [](const PlaylistItemRef& item) {
        return !item->ownImage() || !item->ownImage()->isLoaded();
    }));
}

TEST_F(PreparingTest, PlaylistOfTwoHundredPhotosOpensAtOnceAndTheWindowAnswersWhileTheyArePrepared)
{
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    const std::string playlist = writePlaylist(path_("service.playlist"), writePhotos(path_("photos"), kPhotos));
    auto& view = dynamic_cast<PlaylistView&>(*app.playlistView());

    // A timer on the window thread: the longest it waited between two ticks.
    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    clock.start();
    ticks.start();

    // Open returns before the pictures are prepared: every row is there, and the window's foot
    // tells how far the preparing is.
    ASSERT_TRUE(view.readPlaylist(VLString(playlist)));
    ASSERT_EQ(view.model().count(), kPhotos);
    EXPECT_GT(rowsWithoutPicture(view.model()), 0) << "Open waited until every picture was prepared";
    const std::string progress = app.mainWnd()->progressText().toUtf8();
    EXPECT_NE(progress.find(" of 200"), std::string::npos) << progress;

    // The workers prepare them while the window thread goes on; each row takes its picture.
    EXPECT_TRUE(desktop::processEventsUntil([&] { return rowsWithoutPicture(view.model()) == 0; }, 600000))
        << rowsWithoutPicture(view.model()) << " rows never took their picture";
    const qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - lastTick);
    EXPECT_LT(longestGap, kBlockedAtMostMs) << "the window thread did not answer for " << longestGap << " ms";
    EXPECT_TRUE(desktop::processEventsUntil([&] { return app.mainWnd()->progressText().isEmpty(); }, 10000))
        << app.mainWnd()->progressText().toUtf8();
    for (const PlaylistItemRef& item : view.model().items()) {
        EXPECT_EQ(item->kind(), kItemImage);
        EXPECT_TRUE(item->missingSource().isEmpty()) << item->missingSource().toUtf8();
        EXPECT_TRUE(item->awaitedPicture().isEmpty());
        EXPECT_EQ(item->objects().size(), 1u);
    }
    // Nothing waited for is asked to be saved: the rows are the playlist's file as it was read.
    EXPECT_FALSE(view.model().modified());
}

// Every prepared picture but keep lets its pixels go: a long playlist's photos keep only
// their bytes, as most of them do in a service.
void letPixelsGo(const CachedImageRef& keep)
{
    const std::size_t budget = trellis::PreparedPicture::pixelBudget();
    trellis::PreparedPicture::setPixelBudget(1); // one picture's at least: the one drawn next
    (void)keep->image();
    trellis::PreparedPicture::setPixelBudget(budget);
}

TEST_F(PreparingTest, ThePlaylistAndTheLivePaneDrawPhotosWithoutDecodingThemOnTheWindowThread)
{
    constexpr int kRows = 40;
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    const std::string playlist = writePlaylist(path_("service.playlist"), writePhotos(path_("photos"), kRows));
    auto& view = dynamic_cast<PlaylistView&>(*app.playlistView());
    ASSERT_TRUE(view.readPlaylist(VLString(playlist)));
    ASSERT_TRUE(desktop::processEventsUntil([&] { return rowsWithoutPicture(view.model()) == 0; }, 600000));
    const auto image = [&](int row) { return view.model().items()[size_t(row)]->ownImage(); };

    // The rows' sample boxes show the previews made while the photos were prepared.
    letPixelsGo(image(kRows - 1));
    view.resize(400, 600);
    (void)view.grab();
    ASSERT_GT(view.page(), 2);
    for (int row = 0; row < view.page(); ++row)
        EXPECT_FALSE(image(row)->holdsPixels()) << "row " << row << " was decoded to be drawn";

    // The live pane draws the photo larger than its preview: the preview first, and the photo
    // once its pixels were decoded beside the work.
    presentertest::WindowAnswers answers;
    view.select(0, GoLive::Yes);
    auto* live = dynamic_cast<CurrentItemView*>(app.liveView());
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(live->item());
    letPixelsGo(image(kRows - 1));
    live->resize(640, 480);
    (void)live->grab();
    EXPECT_TRUE(desktop::processEventsUntil([&] { return image(0)->holdsPixels(); }, 60000));
    EXPECT_LT(answers.longestGapMs(), presentertest::kWindowBlockedAtMostMs);

    // Without the workers, the pane goes on with the preview: the window thread decodes nothing.
    app.picturesForDisplays().stop();
    letPixelsGo(image(kRows - 1));
    (void)live->grab();
    EXPECT_FALSE(image(0)->holdsPixels()) << "the live pane decoded the photo to draw it";
}

TEST_F(PreparingTest, ALogoAndABackgroundPictureArePreparedBesideTheWork)
{
    Presenter& app = start();
    ASSERT_TRUE(app.initialised());
    // Large enough that reading it takes the window thread a while.
    QImage large(6000, 4000, QImage::Format_RGB32);
    large.fill(QColor(20, 40, 200));
    const std::string logo = path_("logo.jpg");
    const std::string background = path_("background.jpg");
    ASSERT_TRUE(large.save(QString::fromStdString(logo), "JPEG"));
    ASSERT_TRUE(large.save(QString::fromStdString(background), "JPEG"));

    presentertest::WindowAnswers answers;
    ASSERT_TRUE(app.displayConfig().setLogo(VLString(logo)));
    ASSERT_TRUE(app.displayConfig().logo());
    EXPECT_TRUE(app.displayConfig().logo()->pending()) << "the logo was read on the window thread";
    PlaylistItemRef item = PlaylistItem::create();
    ASSERT_TRUE(item->buildFromText(kFormatText, VLString("Notices"), VLString("Welcome"), VLString(), VLString()));
    item->setBackgroundImageFile(VLString(background), 0);
    ASSERT_TRUE(item->backgroundImage());
    EXPECT_TRUE(item->backgroundImage()->pending()) << "the background was read on the window thread";

    // Both are there once the workers prepared them, the logo for the Logo button, the
    // background in the row's sections.
    EXPECT_TRUE(desktop::processEventsUntil([&] { return !app.displayConfig().logo()->pending(); }, 120000));
    EXPECT_TRUE(app.displayConfig().logo()->isLoaded());
    EXPECT_EQ(app.displayConfig().logo()->size(), CSize(1620, 1080)); // within a Full HD screen
    ASSERT_FALSE(item->objects().empty());
    const DisplayObject& section = *item->objects().front();
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] {
            const CachedImageRef shown = section.effectiveFormat(app.displayConfig()).backgroundImage;
            return shown && shown->isLoaded();
        },
        120000));
    EXPECT_EQ(item->backgroundImageFile(), VLString(background));
    EXPECT_LT(answers.longestGapMs(), presentertest::kWindowBlockedAtMostMs);
}

// A text row whose background picture is on a drive that takes seconds to open: taken live, it
// waits for it (sent at once, it would show on black), the window answering meanwhile; once the
// picture opens it goes live on it, unless the operator chose another row meanwhile.
TEST_F(PreparingTest, ARowWhoseBackgroundIsSlowToOpenGoesLiveOnItOnlyWhileItIsTheLastChoice)
{
    int run = 0;
    for (const bool otherChosen : {false, true}) {
        SCOPED_TRACE(otherChosen ? "another row chosen meanwhile" : "nothing chosen meanwhile");
        build();
        config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
        Presenter& app = start();
        ASSERT_TRUE(app.initialised());
        // A name of its own each run: the image cache is the process's.
        const std::string background = path_(("slow-" + std::to_string(++run) + ".png").c_str());
        QImage green(64, 48, QImage::Format_RGB32);
        green.fill(Qt::green);
        ASSERT_TRUE(green.save(QString::fromStdString(background), "PNG"));
        const std::string service = path_("service.playlist");
        const std::string text =
            "<?xml version=\"1.0\"?>\n<presenteritemlist>\n"
            "<item type=\"text\" title=\"Welcome\"><text type=\"text\"><body>Welcome</body></text></item>\n"
            "<item type=\"text\" title=\"Psalm\"><text type=\"text\"><body>The Lord is my shepherd</body></text>"
            "<bgimage mode=\"stretch\">" + background + "</bgimage></item>\n"
            "<item type=\"text\" title=\"Evening\"><text type=\"text\"><body>Now the day is over</body></text></item>\n"
            "</presenteritemlist>\n";
        ASSERT_EQ(vell::VLFile::writeAtomically(VLString(service), text.data(), text.size()), VL_STATUS_SUCCESS);
        presentertest::LeasedFile slow(background, presentertest::kSlowFileMs);
        if (!slow.valid())
            GTEST_SKIP() << "this file system takes no leases";

        presentertest::WindowAnswers answers;
        auto& view = dynamic_cast<PlaylistView&>(*app.playlistView());
        ASSERT_TRUE(view.readPlaylist(VLString(service)));
        ASSERT_EQ(view.model().count(), 3);
        const auto body = [&app] { return app.liveDisplay().liveState().layers.body.toUtf8(); };
        view.select(0, GoLive::Yes);
        ASSERT_EQ(body(), "Welcome");
        view.select(1, GoLive::Yes);
        EXPECT_EQ(body(), "Welcome") << "the row was sent before its background";
        EXPECT_EQ(app.awaitedPictures().waitingLive(), view.model().item(1).get());
        if (otherChosen)
            view.select(2, GoLive::Yes);

        const PlaylistItemRef psalm = view.model().item(1);
        ASSERT_TRUE(desktop::processEventsUntil([&] { return psalm->awaitedPicture().isEmpty(); }, 120000));
        EXPECT_TRUE(psalm->missingSource().isEmpty()) << "a file slow to open was taken for one not there: "
                                                      << psalm->missingSource().toUtf8();
        if (otherChosen) {
            EXPECT_EQ(body(), "Now the day is over");
        } else {
            EXPECT_EQ(body(), "The Lord is my shepherd");
            const CachedImageRef shown = app.liveDisplay().liveState().layers.background;
            ASSERT_TRUE(shown);
            EXPECT_TRUE(shown->isLoaded());
            EXPECT_EQ(shown->filename(), VLString(background));
        }
        EXPECT_LT(answers.longestGapMs(), presentertest::kWindowBlockedAtMostMs)
            << "the window thread waited for the background's file";
    }
}

} // namespace

// A row taken live before its picture is prepared goes live only while it is the operator's last
// choice. The photo row is taken live (F9) and, in the same turn of the window thread (before
// any picture can be handed over), something else is chosen; once the photo is prepared, what
// was chosen stays live and the row that waited is forgotten.
class WaitingRowTest : public PreparingTest {
protected:
    // Two photos, then the texts "Welcome" (live) and "Evening"; the photos not prepared yet
    // (each run names new ones: the image cache is the process's).
    Presenter& startWithPhotos(bool autoSelect)
    {
        const std::string folder = path_("photos-") + std::to_string(++m_runs);
        build();
        config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), autoSelect ? 1 : 0);
        Presenter& app = start();
        photos = writePhotos(folder, 2);
        auto& view = playlist(app);
        EXPECT_TRUE(view.readPlaylist(VLString(writePlaylist(path_("service.playlist"), photos))));
        for (const char* title : {"Welcome", "Evening"}) {
            PlaylistItemRef item = PlaylistItem::create();
            EXPECT_TRUE(item->buildFromText(kFormatText, VLString(title),
                                            VLString(std::string(title) + " one\n\n" + title + " two"), {}, {}));
            view.addItem(item, AddedRow::Unselected);
        }
        view.select(2, GoLive::Yes);
        if (!autoSelect)
            app.onKey(' ');
        return app;
    }

    static PlaylistView& playlist(Presenter& app) { return dynamic_cast<PlaylistView&>(*app.playlistView()); }
    static CurrentItemView& liveView(Presenter& app) { return dynamic_cast<CurrentItemView&>(*app.liveView()); }

    // The live view's item and section: "Welcome 0", "photo-0.jpg 0".
    static std::string live(Presenter& app)
    {
        const PlaylistItemRef& item = liveView(app).item();
        if (!item)
            return "nothing";
        const std::string name = item->kind() == kItemImage
                                     ? std::filesystem::path(item->source().toUtf8()).filename().string()
                                     : item->title().toUtf8();
        return name + " " + std::to_string(liveView(app).liveSection());
    }

    // The first photo row taken live with F9; it waits for its picture.
    static PlaylistItemRef takePhotoLive(Presenter& app)
    {
        playlist(app).select(0, GoLive::No);
        PlaylistItemRef photo = playlist(app).model().item(0);
        app.onKey(int(VK_F1 + 8));
        EXPECT_FALSE(photo->awaitedPicture().isEmpty()) << "the photo was prepared before it was taken live";
        EXPECT_EQ(app.awaitedPictures().waitingLive(), photo.get());
        EXPECT_NE(liveView(app).preparingNote().toUtf8().find("Image: photo-0.jpg"), std::string::npos)
            << liveView(app).preparingNote().toUtf8();
        return photo;
    }

    std::vector<std::string> photos;

private:
    int m_runs = 0;
};

TEST_F(WaitingRowTest, ALaterChoiceForgetsTheRowThatWaitsForItsPicture)
{
    struct Choice {
        const char* name;
        std::function<void(Presenter&, const PlaylistItemRef& photo)> make;
        const char* live; // afterwards, once the photo's picture is prepared
    };
    const std::string other = path_("other.playlist");
    const Choice choices[] = {
        {"another row live", [](Presenter& app, const PlaylistItemRef&) {
             playlist(app).select(3, GoLive::No);
             app.onKey(int(VK_F1 + 8));
         }, "Evening 0"},
        {"a section of the live row", [](Presenter& app, const PlaylistItemRef&) {
             liveView(app).selectSection(1, nullptr);
         }, "Welcome 1"},
        {"Black", [](Presenter& app, const PlaylistItemRef&) { app.onKey(int(VK_ESCAPE)); }, "Welcome 0"},
        {"Clear", [](Presenter& app, const PlaylistItemRef&) { app.onCommand(18); }, "Welcome 0"},
        {"the logo", [](Presenter& app, const PlaylistItemRef&) { app.onCommand(19); }, "Welcome 0"},
        {"Off", [](Presenter& app, const PlaylistItemRef&) { app.onCommand(20); }, "Welcome 0"},
        {"another playlist (the same photo in it)", [&other](Presenter& app, const PlaylistItemRef& photo) {
             writePlaylist(other, {photo->awaitedPicture().toUtf8()});
             playlist(app).readPlaylist(VLString(other));
         }, "Welcome 0"},
        {"the row removed", [](Presenter& app, const PlaylistItemRef&) {
             playlist(app).select(0, GoLive::No);
             playlist(app).runCommand(6);
         }, "Welcome 0"},
        {"the row changed", [](Presenter& app, const PlaylistItemRef& photo) {
             // As the row's menu sets its effect.
             DisplayTransition transition;
             transition.type(3);
             photo->setTransition(transition);
             app.playlistView()->autosave();
             app.repaintViews();
         }, "Welcome 0"},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.name);
        Presenter& app = startWithPhotos(true);
        ASSERT_EQ(live(app), "Welcome 0");
        const PlaylistItemRef photo = takePhotoLive(app);
        const VLString file = photo->awaitedPicture();
        choice.make(app, photo);
        EXPECT_EQ(app.awaitedPictures().waitingLive(), nullptr);
        EXPECT_TRUE(liveView(app).preparingNote().isEmpty()) << liveView(app).preparingNote().toUtf8();
        // Its picture is prepared all the same (for the other playlist's row too).
        const auto allPrepared = [&] {
            const auto& rows = playlist(app).model().items();
            return photo->awaitedPicture().isEmpty() && app.mainWnd()->progressText().isEmpty()
                   && std::all_of(rows.begin(), rows.end(),
                                  [](const PlaylistItemRef& row) { return row->awaitedPicture().isEmpty(); });
        };
        EXPECT_TRUE(desktop::processEventsUntil(allPrepared, 120000));
        EXPECT_EQ(live(app), choice.live);
    }
}

TEST_F(WaitingRowTest, KeysPressedWhileTheRowWaitsAreItsOnceItIsLive)
{
    // Without the option that shows a row's first section, Space shows it: F9 then Space.
    Presenter& app = startWithPhotos(false);
    ASSERT_EQ(live(app), "Welcome 0");
    const PlaylistItemRef photo = takePhotoLive(app);
    app.onKey(' ');
    EXPECT_EQ(live(app), "Welcome 0") << "Space stepped the row live before instead of the one that waits";
    EXPECT_TRUE(desktop::processEventsUntil([&] { return photo->awaitedPicture().isEmpty(); }, 120000));
    EXPECT_EQ(live(app), "photo-0.jpg 0");
    EXPECT_TRUE(liveView(app).preparingNote().isEmpty()) << liveView(app).preparingNote().toUtf8();
    EXPECT_NE(app.liveDisplay().liveState().layers.foreground, nullptr) << "the photo was not sent";
}

TEST_F(WaitingRowTest, ARowThatWaitsLongIsToldAndStillWaits)
{
    Presenter& app = startWithPhotos(true);
    // A drive that never answers: nothing is prepared any more.
    app.picturesForDisplays().stop();
    newNotices();
    const PlaylistItemRef photo = takePhotoLive(app);
    std::vector<std::string> told;
    EXPECT_TRUE(desktop::processEventsUntil(
        [&] {
            for (const std::string& notice : newNotices())
                told.push_back(notice);
            return !told.empty();
        },
        60000));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told.front().find("Image: photo-0.jpg is still being prepared"), std::string::npos) << told.front();
    EXPECT_EQ(app.awaitedPictures().waitingLive(), photo.get()) << "the row that waits was dropped";
    EXPECT_EQ(live(app), "Welcome 0");
}
