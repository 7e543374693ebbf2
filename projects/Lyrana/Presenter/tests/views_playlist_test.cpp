// The playlist view against the recording application fake: going live, moves at the edges,
// the leader's changes with the selected and leader rows, a restored playlist, a playlist opened,
// saved and opened again, the wheel, and saves and auto-saves that fail.
#include "views_testsupport.h"
#include "../../../../platform/vellrt/tests/atomicfilefaults.h"
#include "../../Trellis/tests/imagefiles.h"

#include <Trellis/gfont.h>
#include <Trellis/htmlmessagebox.h>
#include <Trellis/htmlstatic.h>
#include <Trellis/internal/messageboxlayout.h>
#include <Trellis/internal/staticpaint.h>
#include <desktop/dc.h>
#include <vellrt/vlfile.h>

#include <QApplication>
#include <QPainter>
#include <QImage>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

using namespace presenter;
using presentertest::songOf;
using presentertest::textItem;
using presentertest::ViewsTest;
using vell::VLString;

namespace {

class PlaylistViewTest : public ViewsTest {};

TEST_F(PlaylistViewTest, GoLiveTakesTheSelectedOrTheLeadersRowAndAdvancesTheSelection)
{
    struct Case {
        int selected;
        int leader; // -1: no leader marked
        LeaderRow leaderRow;
        const char* live;
        int selectedAfter;
    };
    const Case cases[] = {
        {0, -1, LeaderRow::Follow, "A", 1},
        {2, -1, LeaderRow::Follow, "C", 0},  // the last row wraps to the first
        {1, 2, LeaderRow::Follow, "C", 2},   // the leader's row goes live and keeps the selection
        {0, 2, LeaderRow::Ignore, "A", 1},   // not following: the selected row
        {-1, -1, LeaderRow::Follow, "-", -1} // nothing selected: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live);
        playlist.runCommand(kPlaylistNew); // no leader row, nothing selected
        live.setItem(*textItem("-"));
        const cantica::SongRef leaderSong = songOf("L");
        fill({"A", "B", "C"});
        if (c.leader >= 0) {
            model.item(c.leader)->buildFromSong(leaderSong);
            model.item(c.leader)->setTitle(VLString("C"));
            playlist.markLeaderItem(leaderSong, LeaderRefresh::Deferred);
        } else {
            playlist.markLeaderItem(cantica::SongRef(), LeaderRefresh::Deferred);
        }
        playlist.select(c.selected, GoLive::No);
        if (c.selected < 0)
            playlist.clearSelection();
        playlist.goLive(c.leaderRow);
        EXPECT_EQ(liveTitle(), c.live);
        EXPECT_EQ(playlist.selectedIndex(), c.selectedAfter);
    }
}

TEST_F(PlaylistViewTest, UpAndDownMoveTheSelectedRowButNotPastTheEdges)
{
    struct Case {
        int selected;
        int command;
        std::vector<std::string> order;
        int selectedAfter;
    };
    const Case cases[] = {
        {0, kPlaylistUp, {"A", "B", "C"}, 0},
        {2, kPlaylistDown, {"A", "B", "C"}, 2},
        {1, kPlaylistUp, {"B", "A", "C"}, 0},
        {1, kPlaylistDown, {"A", "C", "B"}, 2},
    };
    for (const Case& c : cases) {
        model.clear();
        fill({"A", "B", "C"});
        playlist.select(c.selected, GoLive::No);
        playlist.runCommand(c.command);
        EXPECT_EQ(titles(), c.order);
        EXPECT_EQ(playlist.selectedIndex(), c.selectedAfter);
    }
    // A move is a change: saved to the autosave file and marked unsaved.
    EXPECT_TRUE(model.modified());
    EXPECT_TRUE(vell::VLFileInfo::isFile(playlist.autosavePath()));
}

TEST_F(PlaylistViewTest, TheSelectedAndLeaderRowsFollowTheirItemsThroughLeaderChanges)
{
    const cantica::SongRef first = songOf("First");
    const cantica::SongRef second = songOf("Second");
    const cantica::SongRef third = songOf("Third");
    fill({"A"});
    playlist.addLeaderSong(first, LeaderRefresh::Deferred);
    playlist.addItem(textItem("B"), AddedRow::Unselected);
    playlist.addLeaderSong(second, LeaderRefresh::Deferred);
    playlist.select(2, GoLive::No); // B
    playlist.markLeaderItem(second, LeaderRefresh::Deferred);
    ASSERT_EQ(playlist.leaderIndex(), 3);

    playlist.removeLeaderSong(first, LeaderRefresh::Now);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "Second"}));
    EXPECT_EQ(playlist.selectedIndex(), 1);
    EXPECT_EQ(playlist.leaderIndex(), 2);

    playlist.replaceLeaderSong(second, LeaderRefresh::Now);
    EXPECT_EQ(playlist.leaderIndex(), 2);

    playlist.hooks.leaderSongs = [&] { return std::vector<cantica::SongRef>{third, second}; };
    playlist.syncLeaderItems(LeaderRefresh::Now);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "Third", "Second"}));
    EXPECT_EQ(playlist.selectedIndex(), 1);
    EXPECT_EQ(playlist.leaderIndex(), 3); // the leader's song, on its new item
    EXPECT_EQ(selected.item(), model.item(1));

    // A selected leader item that goes away leaves no selection and an empty preview.
    playlist.select(2, GoLive::No);
    EXPECT_EQ(selected.item(), model.item(2));
    playlist.removeLeaderSong(third, LeaderRefresh::Now);
    EXPECT_EQ(playlist.selectedIndex(), -1);
    EXPECT_EQ(playlist.leaderIndex(), 2);
    EXPECT_EQ(selected.item(), nullptr);
    // Removing the leader's row leaves no leader row.
    playlist.removeLeaderSong(second, LeaderRefresh::Now);
    EXPECT_EQ(playlist.leaderIndex(), -1);

    // An update from the leader is a new song object with the same uuid: it replaces its row.
    const cantica::SongRef fourth = songOf("Fourth");
    playlist.addLeaderSong(fourth, LeaderRefresh::Deferred);
    cantica::Song updated(*fourth);
    updated.info().setTitle(vell::VLString("Fourth, second verse added"));
    playlist.replaceLeaderSong(cantica::SongRef(updated), LeaderRefresh::Now);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B", "Fourth, second verse added"}));
}

TEST_F(PlaylistViewTest, ARemovedRowMovesTheLeaderRowWithItsItem)
{
    const cantica::SongRef song = songOf("Lead");
    fill({"A", "B"});
    playlist.addLeaderSong(song, LeaderRefresh::Deferred);
    playlist.markLeaderItem(song, LeaderRefresh::Deferred);
    playlist.select(0, GoLive::No);
    playlist.runCommand(kPlaylistRemove);
    EXPECT_EQ(titles(), (std::vector<std::string>{"B", "Lead"}));
    EXPECT_EQ(playlist.selectedIndex(), -1);
    EXPECT_EQ(playlist.leaderIndex(), 1);
    EXPECT_EQ(selected.item(), nullptr);
}

TEST_F(PlaylistViewTest, ARestoredPlaylistCountsAsUnsavedAndSaveAsksForAName)
{
    fill({"Kept 1", "Kept 2"});
    ASSERT_EQ(model.write(playlist.autosavePath()), VL_STATUS_SUCCESS);
    model.clear();

    playlist.loadAutosave();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Kept 1", "Kept 2"}));
    EXPECT_TRUE(playlist.modified());
    EXPECT_EQ(playlist.titleText(), VLString("New List*"));

    int asked = 0;
    playlist.chooseSavePath = [&](QWidget*) {
        ++asked;
        return path("service.playlist");
    };
    EXPECT_TRUE(playlist.save());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(playlist.modified());
    EXPECT_EQ(playlist.titleText(), VLString("service.playlist"));
}

// A playlist whose pictures, media, slide shows, text files and songs are missing but whose items
// hold their texts: Open shows every item, and Save As and Open, and the restart that reads the
// autosave, show each as Open did (they kept 2 of 6 items).
TEST_F(PlaylistViewTest, OpenSaveAsOpenAndARestartShowEveryItemAsOpenDid)
{
    const char* content =
        "<?xml version=\"1.0\"?>\n<presenteritemlist xmlns=\"orvanta/presenteritemlist\">\n"
        "<item type=\"image\" title=\"Welcome\"><text><body>Welcome all</body></text></item>\n"
        "<item type=\"media\" title=\"Clip\"><text><body>Sing along</body></text></item>\n"
        "<item type=\"powerpoint\" title=\"Slides\"><text><body>Slide one</body></text></item>\n"
        "<item type=\"textfile\" title=\"Notes\"><text><body>A note</body></text></item>\n"
        "<item type=\"song\" title=\"Amazing\"><text type=\"song\"><body>Verse</body></text></item>\n"
        "<item type=\"text\" texttype=\"text\" title=\"Words\"><text><body>Words</body></text></item>\n"
        "</presenteritemlist>\n";
    const VLString opened = path("service.playlist");
    ASSERT_EQ(vell::VLFile::writeAtomically(opened, content, std::strlen(content)), VL_STATUS_SUCCESS);
    VLString chosen = opened;
    playlist.chooseOpenPath = [&](QWidget*) { return chosen; };
    playlist.chooseSavePath = [&](QWidget*) { return path("saved.playlist"); };

    playlist.runCommand(kPlaylistOpen);
    ASSERT_EQ(model.count(), 6);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Welcome", "Clip", "Slides", "Notes", "Amazing", "Words"}));
    const std::string shown = describeAsShown(model);

    ASSERT_TRUE(playlist.saveAs());
    chosen = path("saved.playlist");
    playlist.runCommand(kPlaylistOpen);
    EXPECT_EQ(describeAsShown(model), shown);

    model.clear();
    playlist.loadAutosave();
    EXPECT_EQ(describeAsShown(model), shown);
}

// The current playlist read at start-up while the drive with its pictures is away keeps the
// picture's row; a row moved then (which saves the list) wrote the playlist without it. Once the
// drive is back, the next start shows the picture again.
TEST_F(PlaylistViewTest, AStartWithThePicturesAwayKeepsTheirRowsThroughAMove)
{
    const std::filesystem::path drive = folder.filePath(QStringLiteral("pictures")).toStdString();
    const std::filesystem::path unmounted = folder.filePath(QStringLiteral("pictures-away")).toStdString();
    std::filesystem::create_directory(drive);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const VLString picture((drive / "welcome.png").string());
    ASSERT_TRUE(red.save(QString::fromStdString(picture.toUtf8()), "PNG"));
    fill({"A", "B"});
    PlaylistItemRef image = PlaylistItem::create();
    ASSERT_TRUE(image->buildFromImage(theImageMgr.add(picture)));
    playlist.addItem(image, AddedRow::Unselected);
    playlist.autosave();
    image.reset();
    model.clear();
    std::filesystem::rename(drive, unmounted);
    presentertest::forgetUnheldPictures();

    playlist.loadAutosave();
    ASSERT_EQ(titles(), (std::vector<std::string>{"A", "B", "Missing picture " + picture.toUtf8()}));
    playlist.select(2, GoLive::No);
    playlist.runCommand(kPlaylistUp);
    EXPECT_EQ(playlist.selectedIndex(), 1);

    std::filesystem::rename(unmounted, drive);
    model.clear();
    playlist.loadAutosave();
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(model.item(1)->kind(), kItemImage);
    EXPECT_EQ(model.item(1)->source(), picture);
}

// Open tells the operator once which rows miss their source, naming each (a long list is
// counted); a playlist whose sources are all there opens without a word.
TEST_F(PlaylistViewTest, OpenTellsOnceWhichRowsMissTheirSource)
{
    std::string content = "<?xml version=\"1.0\"?>\n<presenteritemlist>"
                          "<item type=\"text\" title=\"Words\"><text><body>Words</body></text></item>";
    for (int i = 0; i < 14; ++i)
        content += "<item type=\"song\"><song>gone-" + std::to_string(i) + "</song></item>";
    content += "<item type=\"image\" title=\"Welcome\"><image>/missing/a&amp;b.png</image>"
               "<text><body>Welcome all</body></text></item></presenteritemlist>";
    const VLString away = path("away.playlist");
    ASSERT_EQ(vell::VLFile::writeAtomically(away, content.data(), content.size()), VL_STATUS_SUCCESS);
    const char* complete = "<?xml version=\"1.0\"?>\n<presenteritemlist>"
                           "<item type=\"text\" title=\"Words\"><text><body>Words</body></text></item></presenteritemlist>";
    const VLString whole = path("whole.playlist");
    ASSERT_EQ(vell::VLFile::writeAtomically(whole, complete, std::strlen(complete)), VL_STATUS_SUCCESS);

    app.calls.clear();
    ASSERT_TRUE(playlist.readPlaylist(away));
    EXPECT_EQ(model.count(), 16);
    EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "askQuestion"), 1);
    const std::string told = app.lastQuestion.toUtf8();
    EXPECT_NE(told.find("15 items"), std::string::npos) << told;
    EXPECT_NE(told.find("Row 2: song gone-0"), std::string::npos) << told;
    EXPECT_NE(told.find("Row 13: song gone-11"), std::string::npos) << told;
    EXPECT_EQ(told.find("gone-12"), std::string::npos) << told;
    EXPECT_NE(told.find("and 3 more"), std::string::npos) << told;
    EXPECT_EQ(told.find("a&b"), std::string::npos) << "names are told as written, never as markup";

    app.calls.clear();
    ASSERT_TRUE(playlist.readPlaylist(whole));
    EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "askQuestion"), 0);
}

// A picture whose file is there but cannot be shown is told with its reason, at Open and when
// its row goes live, and not as a drive that may be away: a picture whose header says it is
// 100000 x 100000 pixels is too large (and is refused before anything is decoded), a file of
// words is no picture; only a file that is not there is told as missing.
TEST_F(PlaylistViewTest, ARowWhosePictureCannotBeShownIsToldWhy)
{
    const QString huge = QString::fromStdString(path("huge.png").toUtf8());
    const QString words = QString::fromStdString(path("words.png").toUtf8());
    ASSERT_TRUE(writeBytes(huge, pngHeaderOnly(100000, 100000)));
    ASSERT_TRUE(writeBytes(words, QByteArray("not a picture")));
    const std::string content = "<?xml version=\"1.0\"?>\n<presenteritemlist>"
                                "<item type=\"image\"><image>" + huge.toStdString() + "</image></item>"
                                "<item type=\"image\"><image>" + words.toStdString() + "</image></item>"
                                "<item type=\"image\"><image>/missing/gone.png</image></item></presenteritemlist>";
    const VLString file = path("reasons.playlist");
    ASSERT_EQ(vell::VLFile::writeAtomically(file, content.data(), content.size()), VL_STATUS_SUCCESS);
    ASSERT_TRUE(playlist.readPlaylist(file));
    ASSERT_EQ(model.count(), 3);
    const std::string atOpen = app.lastQuestion.toUtf8();
    for (const std::string& row : {"Row 1: picture " + huge.toStdString() + " is too large<br>",
                                   "Row 2: picture " + words.toStdString() + " is not a picture this suite reads",
                                   std::string("Row 3: picture /missing/gone.png<p>")})
        EXPECT_NE(atOpen.find(row), std::string::npos) << row << " in " << atOpen;

    playlist.select(0, GoLive::Yes);
    const std::string notice = app.lastNotice.toUtf8();
    EXPECT_NE(notice.find("the row cannot show its source: it is too large."), std::string::npos) << notice;
    EXPECT_NE(notice.find("\npicture " + huge.toStdString()), std::string::npos) << notice;
    EXPECT_EQ(notice.find("may not be there"), std::string::npos) << notice;
    playlist.select(2, GoLive::Yes);
    EXPECT_NE(app.lastNotice.toUtf8().find("misses its source (a drive"), std::string::npos) << app.lastNotice.toUtf8();
    EXPECT_NE(app.lastNotice.toUtf8().find("\npicture /missing/gone.png"), std::string::npos) << app.lastNotice.toUtf8();
}

// How wide the message box makes itself around text on a screen as wide as two monitors side
// by side: as wide as the text asks for, so that the bound is the message's and not the test
// screen's (this one is narrower than the box it would take).
int messageBoxWidthOnAWideScreen(const VLString& text)
{
    CHtmlMessageBox box(text, MB_OK | MB_ICONWARNING, 0, 10.0); // the box's own font
    const GFont font = trellis::internal::widgetFont(box);
    QImage probe = desktop::newImage(QSize(1, 1), box.logicalDpiY());
    QPainter painter(&probe);
    CDC dc(&painter);
    GFont(font).select(dc);
    trellis::internal::MessageBoxMetrics metrics;
    const CSize caption = dc.GetTextExtent(QStringLiteral("Try Again"));
    metrics.captionWidth = caption.cx;
    metrics.captionHeight = caption.cy;
    metrics.buttonCount = 1;
    metrics.icon = CSize(32, 32);
    metrics.screenWidth = 3840;
    metrics.screenHeight = 1080;
    return trellis::internal::layoutMessageBox(metrics, [&](trellis::HtmlMeasureMode mode, int width) {
               CSize size(width, 0);
               int lines = 0;
               CHtmlStatic::measureText(dc, font, text, size, lines, CHtmlStatic::MeasureMode(mode));
               return size;
           })
        .client.cx;
}

// The message box widens a text whose widest line is more than ten times as wide as the text
// is tall: a song title or path of 2,000 characters among a dozen rows made the message at
// Open nearly 2,000 pixels wide. Each message still names the row by the beginning and the end
// of its name; the notice of a row going live without its source names it as Open does.
TEST_F(PlaylistViewTest, AVeryLongNameKeepsTheMessagesNarrowerThanASmallScreen)
{
    const std::string title(2000, 'W');
    const std::string folders = "/media/stick/" + std::string(1980, 'w') + "/";
    std::string content = "<?xml version=\"1.0\"?>\n<presenteritemlist>"
                          "<item type=\"song\"><song title=\"" + title + "\">gone</song></item>"
                          "<item type=\"image\"><image>" + folders + "welcome.png</image></item>";
    for (int i = 0; i < 10; ++i)
        content += "<item type=\"song\"><song title=\"Hymn " + std::to_string(i) + "\">gone</song></item>";
    content += "</presenteritemlist>";
    const VLString file = path("long.playlist");
    ASSERT_EQ(vell::VLFile::writeAtomically(file, content.data(), content.size()), VL_STATUS_SUCCESS);
    ASSERT_TRUE(playlist.readPlaylist(file));
    ASSERT_EQ(model.count(), 12);
    const VLString atOpen = app.lastQuestion;
    playlist.select(1, GoLive::Yes);
    const std::string notice = app.lastNotice.toUtf8();

    SCOPED_TRACE(atOpen.toUtf8());
    for (const char* name : {"Row 1: song WWWW", "WWWW<br>Row 2: picture /media/stick/", "/welcome.png"})
        EXPECT_NE(atOpen.toUtf8().find(name), std::string::npos) << name;
    EXPECT_LE(messageBoxWidthOnAWideScreen(atOpen), 1280);
    // The notice is no box: the notice area wraps it at the pane's width, the file's name in full.
    EXPECT_NE(notice.find("picture " + folders + "welcome.png"), std::string::npos) << notice;
}

// A row that misses its source is safe wherever a row is used: going live shows the texts it
// holds (no play command), or, holding none, sends nothing and leaves what is live in the live
// view while the operator is told; Convert to Text leaves a missing song alone, and moving and
// removing it keep the rest of the list.
TEST_F(PlaylistViewTest, ARowMissingItsSourceIsSafeToUse)
{
    const char* content = "<?xml version=\"1.0\"?>\n<presenteritemlist>"
                          "<item type=\"song\"><song>gone</song><section index=\"0\"><bgcolor>#ff0000</bgcolor></section></item>"
                          "<item type=\"media\"><media>/missing/clip.mp3</media></item>"
                          "<item type=\"media\" title=\"Clip\"><media>/missing/clip.mp3</media><text><body>Sing</body></text></item>"
                          "</presenteritemlist>";
    const VLString file = path("away.playlist");
    ASSERT_EQ(vell::VLFile::writeAtomically(file, content, std::strlen(content)), VL_STATUS_SUCCESS);
    ASSERT_TRUE(playlist.readPlaylist(file));
    ASSERT_EQ(model.count(), 3);
    live.setItem(*textItem("Before", "shown before"));
    app.store().setRegistryInteger(Options::kGroup, "LiveAutoSelect", 1); // going live shows section 0

    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        app.calls.clear();
        playlist.select(row, GoLive::Yes);
        ASSERT_NE(live.item(), nullptr);
        EXPECT_EQ(live.item()->displayTitle(), VLString("Before"));
        EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "tell"), 1);
        EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "askQuestion"), 0) << "a notice, no box";
        EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "display"), 0) << "nothing is sent";
        EXPECT_EQ(selected.item(), model.item(row));
    }
    app.calls.clear();
    playlist.select(2, GoLive::Yes);
    EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "display"), 1) << "its text, and no play command";

    app.answer = IDYES;
    app.calls.clear();
    EXPECT_FALSE(model.item(0)->convertToText(app));
    EXPECT_TRUE(app.calls.empty());

    const std::string first = describeAsShown(*model.item(0));
    playlist.select(0, GoLive::No);
    playlist.runCommand(kPlaylistDown);
    EXPECT_EQ(describeAsShown(*model.item(1)), first);
    playlist.select(0, GoLive::No);
    playlist.runCommand(kPlaylistRemove);
    PlaylistModel saved;
    ASSERT_TRUE(saved.read(playlist.autosavePath(), app.fileTypes(), PlaylistLookup()).complete());
    ASSERT_EQ(saved.count(), 2);
    EXPECT_EQ(describeAsShown(*saved.item(0)), first);
}

TEST_F(PlaylistViewTest, AFailingAutosaveIsLoggedAndShownInTheTitleUntilOneWorksAgain)
{
    fill({"A"});
    const atomicfaults::ScopedFailureLog log(path("saves.log"));
    ASSERT_EQ(model.write(playlist.autosavePath()), VL_STATUS_SUCCESS);
    ASSERT_TRUE(playlist.autosaveFailure().isEmpty());
    {
        // A disk that fails now: each auto-save fails, and each failure is logged.
        atomicfaults::ScopedSaveFault failing(atomicfaults::SaveFault::renameFails);
        app.calls.clear();
        playlist.autosave();
        playlist.autosave();
        EXPECT_EQ(log.lines(), 2);
        EXPECT_FALSE(playlist.autosaveFailure().isEmpty());
        EXPECT_EQ(playlist.titleText(), VLString("New List* (auto-save failed: ") + playlist.autosaveFailure() + VLString(")"));
        EXPECT_GE(std::count(app.calls.begin(), app.calls.end(), "updateTitle"), 1);
        EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "askQuestion"), 0) << "never a question mid-service";
    }
    playlist.autosave();
    EXPECT_TRUE(playlist.autosaveFailure().isEmpty());
    EXPECT_EQ(playlist.titleText(), VLString("New List*"));
    EXPECT_EQ(log.lines(), 2);

    // A folder that cannot be made for it is a failed save too.
    vell::VLFile::writeAtomically(path("plainfile"), "x", 1);
    playlist.setDataFolder(path("plainfile"));
    playlist.autosave();
    EXPECT_FALSE(playlist.autosaveFailure().isEmpty());
    EXPECT_EQ(log.lines(), 3);
}

// Another program (a Presenter on another computer) saves the playlist file while it is open
// here: Save never writes over that version unasked. Yes replaces the version asked about (asked
// again when it changes during the question), No saves this list under another name, Cancel
// saves nothing. A file nobody changed is saved without a question. The same holds for a save
// that the question before a list is dropped (New) leads to, also when the other program saved
// while that question was open.
TEST_F(PlaylistViewTest, SaveNeverWritesOverAnotherProgramsVersionUnasked)
{
    const auto playlistText = [](const char* title) {
        return std::string("<?xml version=\"1.0\"?>\n<presenteritemlist xmlns=\"orvanta/presenteritemlist\">\n"
                           "<item type=\"text\" texttype=\"text\" title=\"") +
               title + "\"><text><body>Words</body></text></item>\n</presenteritemlist>\n";
    };
    struct Case {
        const char* name;
        bool changed;
        std::vector<int> answers;
        bool savedAgainWhileAsked;
        bool saved;
        const char* fileHolds;
        bool beforeNew = false; // saved through the question before a new list
    };
    const Case cases[] = {
        {"unchanged", false, {}, false, true, "Mine"},
        {"cancel", true, {IDCANCEL}, false, false, "Theirs"},
        {"replace", true, {IDYES}, false, true, "Mine"},
        {"replace, saved again while asked, then cancel", true, {IDYES, IDCANCEL}, true, false, "Theirs again"},
        {"another name", true, {IDNO}, false, true, "Theirs"},
        {"before New: save, then cancel", true, {IDYES, IDCANCEL}, false, false, "Theirs", true},
        {"before New: saved while asked to save, then cancel", false, {IDYES, IDCANCEL}, true, false, "Theirs again",
         true},
        {"before New: saved while asked to save, then replace", false, {IDYES, IDYES}, true, true, "Mine", true},
    };
    const auto readFileBytes = [](const VLString& file) {
        std::vector<uint8_t> bytes;
        vell::VLFile::readAll(file, bytes);
        return std::string(bytes.begin(), bytes.end());
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const VLString file = path("service.playlist");
        const std::string opened = playlistText("Opened");
        ASSERT_EQ(vell::VLFile::writeAtomically(file, opened.data(), opened.size()), VL_STATUS_SUCCESS);
        vell::VLFile::remove(path("other.playlist"));
        playlist.chooseOpenPath = [&](QWidget*) { return file; };
        playlist.chooseSavePath = [&](QWidget*) { return path("other.playlist"); };
        model.setModified(false);
        playlist.runCommand(kPlaylistOpen);
        ASSERT_EQ(titles(), std::vector<std::string>{"Opened"});
        model.item(0)->setTitle(VLString("Mine"));
        const auto saveAsAnotherProgram = [&](const char* title) {
            const std::string theirs = playlistText(title);
            ASSERT_EQ(vell::VLFile::writeAtomically(file, theirs.data(), theirs.size()), VL_STATUS_SUCCESS);
        };
        if (test.changed)
            saveAsAnotherProgram("Theirs");
        app.calls.clear();
        app.answers = test.answers;
        if (test.savedAgainWhileAsked)
            app.whileAsked = [&] { saveAsAnotherProgram("Theirs again"); };

        if (test.beforeNew) {
            model.setModified(true);
            EXPECT_EQ(playlist.confirmDiscard(true), test.saved);
        } else {
            EXPECT_EQ(playlist.save(), test.saved);
        }
        EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "askQuestion"),
                  static_cast<std::ptrdiff_t>(test.answers.size()));
        EXPECT_NE(readFileBytes(file).find(test.fileHolds), std::string::npos) << readFileBytes(file);
        if (test.answers == std::vector<int>{IDNO}) {
            EXPECT_NE(readFileBytes(path("other.playlist")).find("Mine"), std::string::npos);
        }
        app.whileAsked = nullptr;
    }
}

TEST_F(PlaylistViewTest, AFailedSaveIsToldAndKeepsTheListUnsaved)
{
    fill({"A"});
    playlist.runCommand(kPlaylistDown); // nothing selected: no change
    model.setModified(true);
    // A path below a plain file cannot be written; its name is told as written, never as markup.
    vell::VLFile::writeAtomically(path("plainfile"), "x", 1);
    playlist.chooseSavePath = [&](QWidget*) {
        return vell::VLFilename::concatPaths(path("plainfile"), VLString("<b>x</b>.playlist"));
    };
    app.calls.clear();
    EXPECT_FALSE(playlist.saveAs());
    EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "askQuestion"), 1);
    EXPECT_NE(app.lastQuestion.toUtf8().find("&lt;b&gt;x&lt;/b&gt;.playlist"), std::string::npos)
        << app.lastQuestion.toUtf8();
    EXPECT_TRUE(playlist.modified());
    EXPECT_TRUE(playlist.fileName().isEmpty());

    // Yes to "save first?" with a save that fails keeps the list.
    app.answer = IDYES;
    EXPECT_FALSE(playlist.confirmDiscard(true));
    playlist.runCommand(kPlaylistNew);
    EXPECT_EQ(model.count(), 1);
    // No drops it.
    app.answer = IDNO;
    playlist.runCommand(kPlaylistNew);
    EXPECT_EQ(model.count(), 0);
}

TEST_F(PlaylistViewTest, TheWheelScrollsOneRowPerNotchTowardZero)
{
    fill({"A", "B", "C", "D", "E", "F"});
    playlist.scrollTo(4);
    auto turn = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&playlist, &event);
    };
    turn(240);
    EXPECT_EQ(playlist.scrollPosition(), 2);
    turn(-119);
    EXPECT_EQ(playlist.scrollPosition(), 2);
    turn(-120);
    EXPECT_EQ(playlist.scrollPosition(), 3);
}

TEST_F(PlaylistViewTest, AddTextAndAddUrlAddAnItemOnlyOnOk)
{
    playlist.runCommand(kPlaylistAddText);
    EXPECT_EQ(model.count(), 0); // the dialog was cancelled
    app.textItemEditor = [](PlaylistItem& item) {
        return item.buildFromText(kFormatText, VLString("Notice"), VLString("Welcome"), {}, {});
    };
    playlist.runCommand(kPlaylistAddText);
    playlist.enterUrl = [](QWidget*, VLString& address) {
        address = VLString("https://example.org/");
        return true;
    };
    playlist.runCommand(kPlaylistAddUrl);
    ASSERT_EQ(model.count(), 2);
    EXPECT_EQ(model.item(0)->kind(), kItemText);
    EXPECT_EQ(model.item(1)->kind(), kItemWebpage);
    EXPECT_EQ(playlist.selectedIndex(), -1);
    EXPECT_TRUE(model.modified());
}

TEST_F(PlaylistViewTest, ButtonStatesFollowTheSelection)
{
    std::map<int, bool> buttons;
    playlist.hooks.enableButton = [&](int id, bool enabled) { buttons[id] = enabled; };
    playlist.updateControls();
    EXPECT_FALSE(buttons[kPlaylistRemove]);
    EXPECT_FALSE(buttons[kPlaylistGoLive]);
    EXPECT_FALSE(buttons[kPlaylistSave]);
    EXPECT_TRUE(buttons[kPlaylistSaveAs]);
    fill({"A", "B"});
    playlist.select(1, GoLive::No);
    EXPECT_TRUE(buttons[kPlaylistUp]);
    EXPECT_FALSE(buttons[kPlaylistDown]);
    EXPECT_TRUE(buttons[kPlaylistRemove]);
}

TEST_F(PlaylistViewTest, TheSampleBoxOpensTheMenuButNeverSelects)
{
    fill({"Text"});
    PlaylistItemRef page = PlaylistItem::create();
    ASSERT_TRUE(page->buildFromUrl(app.fileTypes(), VLString("https://example.org/")));
    model.append(page);
    std::vector<int> menus;
    playlist.menuOpener = [&](int menu, bool) { menus.push_back(menu); };
    playlist.grab(); // lays the rows out
    const CRect box = model.item(0)->sampleBoxRect(kViewPlaylist);
    const QPoint inBox(box.left + 2, box.top + 2);
    playlist.leftButton(1, inBox);
    playlist.leftButton(2, inBox);
    EXPECT_EQ(playlist.selectedIndex(), -1);
    EXPECT_EQ(liveTitle(), "-");
    EXPECT_TRUE(playlist.rightButton(inBox));
    EXPECT_EQ(app.menuScope(), kScopePlaylistItem);
    const CRect pageBox = page->sampleBoxRect(kViewPlaylist);
    EXPECT_FALSE(playlist.rightButton(QPoint(pageBox.left + 2, pageBox.top + 2))); // a web page has no menu
    EXPECT_EQ(menus, (std::vector<int>{kMenuText}));
    EXPECT_EQ(playlist.selectedIndex(), -1);
}

TEST_F(PlaylistViewTest, TheLiveKeysGoToTheApplication)
{
    auto press = [&](int key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&playlist, &event);
    };
    app.calls.clear();
    press(Qt::Key_F9, QString());
    press(Qt::Key_Down, QString());
    press(Qt::Key_A, QStringLiteral("a")); // typed characters are no live keys
    press(Qt::Key_ParenLeft, QStringLiteral("("));
    press(Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"key 120", "key 40", "key 49"}));
}

} // namespace
