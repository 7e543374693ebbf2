// A playlist the Presenter wrote, opened by the running program while its sources are away: the
// song database and the bibles' folders moved away, the drive with the pictures, media, slide
// show and text file not mounted. Every item keeps its row (a song named by its title), the
// operator is told once at start-up and once at Open, a save writes the playlist as it was, and
// once the sources are back (while the program runs, or at the next start) the items are their
// sources again with every section setting. A row whose source is missing does not go live: the
// operator is told, and it goes live once its source is back.
#include "app_fixture.h"

#include <Presenter/app/livedisplay.h>
#include <Presenter/mainwnd/mainwnd.h>
#include <Presenter/mainwnd/panes.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistmodel.h>
#include <Presenter/selection/bibleselectionview.h>
#include <Presenter/selection/songselectionview.h>
#include <Presenter/views/liveview.h>
#include <Presenter/views/noticearea.h>
#include <Presenter/views/playlistview.h>

#include <Cantica/bible.h>
#include <Cantica/biblebook.h>
#include <Cantica/bibledatabase.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songdbfileentry.h>
#include <Cantica/songfiletype.h>

#include <Trellis/htmlmessagebox.h>
#include <Trellis/htmlstatic.h>

#include <desktop/testing/modaldriver.h>
#include <vellrt/vlfile.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace presenter;
using presentertest::AppFixture;
using vell::VLString;

namespace {

namespace fs = std::filesystem;

std::string readBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (vell::VLFile::readAll(VLString(path), bytes) != VL_STATUS_SUCCESS)
        return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

// A key typed where the keyboard focus of the message box is: pressed and released.
void typeInto(CHtmlMessageBox& box, Qt::Key key)
{
    QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// How a message names the source a row misses, and that it is the one given (the whole path kept
// in the row): a long path is shortened in a message, and the test's folders are wherever the
// temporary folder is, with a path of any length.
std::string namedInMessage(const PlaylistItemRef& item, const std::string& source)
{
    EXPECT_EQ(item->missingSource(), VLString(source));
    return item->missingSourceInMessage().toUtf8();
}

int messagesShown(const std::vector<std::string>& shown)
{
    return int(std::count_if(shown.begin(), shown.end(), [](const std::string& s) { return s.starts_with("message: "); }));
}

// The program reads its folders from the programs' configuration (theAppConfig), the one the
// program hands to its application object; here it is the fixture's for the test's length.
class SourcesAwayTest : public AppFixture {
protected:
    void TearDown() override
    {
        AppFixture::TearDown();
        cantica::theAppConfig() = m_saved;
    }

    // A start of the program as after a restart: nothing of the last run left in memory.
    PlaylistView& startProgram()
    {
        app.reset();
        presentertest::forgetUnheldPictures();
        Presenter& made = build();
        EXPECT_TRUE(config->init());
        cantica::theAppConfig() = *config;
        EXPECT_TRUE(made.InitInstance()) << made.failure().toUtf8();
        auto* view = dynamic_cast<PlaylistView*>(made.playlistView());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    void stopProgram() { app->ExitInstance(); }
    // The rows that wait for their pictures took them (they are prepared beside the window).
    static bool picturesTaken(const PlaylistView& playlist)
    {
        return desktop::processEventsUntil(
            [&] {
                return std::none_of(playlist.model().items().begin(), playlist.model().items().end(),
                                    [](const PlaylistItemRef& item) { return !item->awaitedPicture().isEmpty(); });
            },
            60000);
    }

    // The folders the sources are in, moved away as an unmounted drive or database folder is,
    // and back; a start meanwhile made the data folders again, empty.
    void moveSources(bool away)
    {
        for (const std::string& folder : {data + "Song Database", data + "Bible Database", stick}) {
            if (away) {
                fs::rename(folder, folder + "-away");
            } else {
                fs::remove_all(folder);
                fs::rename(folder + "-away", folder);
            }
        }
    }

    const std::string data = path_("home/Documents/Lyrana") + "/";
    // A drive mounted where the path is long, as the temporary folder's may be: a message names
    // such a path shortened.
    const std::string stick = path_("media/a-drive-whose-mount-point-has-a-long-name/stick");

private:
    const cantica::SongConfig m_saved = cantica::theAppConfig();
};

TEST_F(SourcesAwayTest, APlaylistOpenedWhileItsSourcesAreAwayKeepsEveryItemAndFollowsThemOnceBack)
{
    fs::create_directories(data + "Song Database/Song Files");
    fs::create_directories(stick);
    const cantica::SongRef made = presentertest::makeSong("Amazing", "", "", {{0, {"one"}}, {0, {"two"}}, {0, {"three"}}});
    cantica::Song songFile(*made);
    const std::string songText = songFile.saveToText(cantica::kSongFileSong, cantica::XmlProlog::write).toUtf8();
    ASSERT_EQ(vell::VLFile::writeAtomically(VLString(data + "Song Database/Song Files/Amazing.song"), songText.data(),
                                            songText.size()),
              VL_STATUS_SUCCESS);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(stick + "/welcome.png"), "PNG"));
    ASSERT_TRUE(red.save(QString::fromStdString(stick + "/back.png"), "PNG"));
    for (const auto& [name, content] : {std::pair{"clip.mp3", "x"}, std::pair{"slides.ppt", "x"},
                                        std::pair{"notes.txt", "first\n\nsecond\n"}})
        ASSERT_EQ(vell::VLFile::writeAtomically(VLString(stick + "/" + name), content, std::strlen(content)),
                  VL_STATUS_SUCCESS);
    const std::string service = path_("service.playlist");

    // The operator builds the playlist from the sources, gives sections settings and saves it.
    std::string written;
    std::string shown;
    {
        PlaylistView& playlist = startProgram();
        ASSERT_TRUE(cantica::theBibleDB.importFile(VLString(std::string(PRESENTER_PROGRAM_DIR) + "/tests/data/small-bible.xml"),
                                                   false, false));
        cantica::SongDBFileEntry* entry = cantica::theSongDB.findEntryByUUID(made->uuid());
        ASSERT_NE(entry, nullptr);
        PlaylistItemRef song = PlaylistItem::create();
        ASSERT_TRUE(song->buildFromSong(entry->song()));
        ASSERT_EQ(song->objects().size(), 3u);
        DisplayFont font;
        font.hAlign(2);
        song->setFont(font);
        song->objects()[0]->setBackgroundImage(VLString(stick + "/back.png"), 2);
        song->objects()[1]->setOwnTransition(DisplayTransition(3, 750));
        song->objects()[2]->setBackgroundColor(0x00FF00);
        playlist.addItem(song, AddedRow::Unselected);
        cantica::Bible* bible = cantica::theBibleDB.bibles().next();
        ASSERT_NE(bible, nullptr);
        PlaylistItemRef chapter = PlaylistItem::create();
        ASSERT_TRUE(chapter->buildFromBible(BiblePassageRef(bible->book(0)->chapter(0), [](cantica::BibleObject*) {})));
        chapter->objects()[1]->setBackgroundColor(0x0000FF);
        playlist.addItem(chapter, AddedRow::Unselected);
        PlaylistItemRef image = PlaylistItem::create();
        ASSERT_TRUE(image->buildFromImage(theImageMgr.add(VLString(stick + "/welcome.png"))));
        image->setTransition(DisplayTransition(2, 400));
        playlist.addItem(image, AddedRow::Unselected);
        for (const char* name : {"clip.mp3", "slides.ppt", "notes.txt"}) {
            PlaylistItemRef file = PlaylistItem::create();
            ASSERT_TRUE(file->buildFromFile(app->fileTypes(), VLString(stick + "/" + name)));
            playlist.addItem(file, AddedRow::Unselected);
        }
        PlaylistItemRef notes = playlist.model().item(5);
        ASSERT_EQ(notes->kind(), kItemTextFile);
        notes->objects()[1]->setBackgroundColor(0xFF0000);
        playlist.chooseSavePath = [&](QWidget*) { return VLString(service); };
        ASSERT_TRUE(playlist.saveAs());
        written = readBytes(service);
        shown = describeAsShown(playlist.model());
        playlist.autosave();
        stopProgram();
    }

    moveSources(true);
    {
        // The current playlist at start-up keeps every row, and the operator is told once.
        PlaylistView& playlist = startProgram();
        ASSERT_EQ(playlist.model().count(), 6);
        EXPECT_EQ(messagesShown(script.shown), 0) << "a notice, no box";
        // One notice names the rows, each source in full (the song database's own is apart).
        const std::vector<std::string> atStart = newNotices();
        ASSERT_FALSE(atStart.empty());
        const std::string told = atStart.back();
        EXPECT_NE(told.find("6 rows:"), std::string::npos) << told;
        EXPECT_NE(told.find("Row 1: song Amazing"), std::string::npos) << told;
        EXPECT_EQ(playlist.model().item(0)->displayTitle(), VLString("Missing song Amazing"));
        namedInMessage(playlist.model().item(2), "picture " + stick + "/welcome.png");
        EXPECT_NE(told.find("Row 3: picture " + stick + "/welcome.png\n"), std::string::npos) << told;

        // Open: every row kept and told once; Save writes the operator's file as it was.
        playlist.chooseOpenPath = [&](QWidget*) { return VLString(service); };
        script.questions.clear();
        script.answers = {IDNO}; // the restored list is not saved first
        playlist.runCommand(kPlaylistOpen);
        ASSERT_EQ(playlist.fileName(), VLString(service));
        ASSERT_EQ(playlist.model().count(), 6);
        ASSERT_EQ(script.questions.size(), 2u);
        EXPECT_NE(script.questions[1].find("Row 2: passage Jonah 2 of Plain Test Bible"), std::string::npos)
            << script.questions[1];
        EXPECT_NE(script.questions[1].find("Row 6: " + namedInMessage(playlist.model().item(5), "file " + stick + "/notes.txt")),
                  std::string::npos)
            << script.questions[1];
        for (const PlaylistItemRef& item : playlist.model().items())
            EXPECT_FALSE(item->missingSource().isEmpty()) << item->displayTitle().toUtf8();
        ASSERT_TRUE(playlist.save());
        EXPECT_EQ(readBytes(service), written);
        EXPECT_EQ(messagesShown(script.shown), 0);
        EXPECT_TRUE(newNotices().empty()) << "the start-up's notice told again";

        // The song database and the bibles back while the program runs (a drive mounted late):
        // Open finds every item's source, and names no row as missing.
        moveSources(false);
        script.questions.clear();
        playlist.runCommand(kPlaylistOpen); // the list was just saved: nothing is asked first
        EXPECT_TRUE(script.questions.empty()) << script.questions.front();
        ASSERT_TRUE(picturesTaken(playlist));
        EXPECT_EQ(describeAsShown(playlist.model()), shown);
        // The song list and the bible tree list what came back.
        auto* songs = dynamic_cast<SongSelectionView*>(app->selectionPane()->view(0));
        auto* bibles = dynamic_cast<BibleSelectionView*>(app->selectionPane()->view(2));
        ASSERT_TRUE(songs && bibles);
        EXPECT_GT(songs->list().fullCount(), 0);
        EXPECT_EQ(bibles->tree().count(), 1);
        stopProgram();
    }

    {
        // Back at the next start: the current playlist and the saved file show every item as it was made.
        script.shown.clear();
        PlaylistView& playlist = startProgram();
        EXPECT_EQ(messagesShown(script.shown), 0);
        ASSERT_TRUE(picturesTaken(playlist));
        EXPECT_TRUE(newNotices().empty()) << newNotices().front();
        EXPECT_EQ(describeAsShown(playlist.model()), shown);
        playlist.chooseOpenPath = [&](QWidget*) { return VLString(service); };
        script.questions.clear();
        script.answers = {IDNO};
        playlist.runCommand(kPlaylistOpen);
        EXPECT_EQ(script.questions.size(), 1u);
        ASSERT_TRUE(picturesTaken(playlist));
        EXPECT_EQ(describeAsShown(playlist.model()), shown);
        ASSERT_EQ(playlist.model().count(), 6);
        EXPECT_EQ(playlist.model().item(0)->song()->uuid(), made->uuid());
    }
}

TEST_F(SourcesAwayTest, ARowWhoseSourceIsMissingIsNotSentAndGoesLiveOnceItsSourceIsBack)
{
    const std::string picture = stick + "/welcome.png";
    const std::string service = path_("service.playlist");
    const std::string text = "<?xml version=\"1.0\"?>\n<presenteritemlist xmlns=\"orvanta/presenteritemlist\">\n"
                             "<item type=\"text\" title=\"Hymn\">\n\t<text type=\"text\">\n\t\t<body>Amazing grace</body>\n"
                             "\t</text>\n</item>\n<item type=\"image\">\n\t<image>" + picture + "</image>\n</item>\n"
                             "</presenteritemlist>\n";
    ASSERT_EQ(vell::VLFile::writeAtomically(VLString(service), text.data(), text.size()), VL_STATUS_SUCCESS);
    build();
    // A row that goes live shows its first section at once.
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    ASSERT_TRUE(config->init());
    cantica::theAppConfig() = *config;
    ASSERT_TRUE(app->InitInstance()) << app->failure().toUtf8();
    auto& playlist = dynamic_cast<PlaylistView&>(*app->playlistView());
    auto& live = dynamic_cast<CurrentItemView&>(*app->liveView());
    playlist.chooseOpenPath = [&](QWidget*) { return VLString(service); };
    playlist.runCommand(kPlaylistOpen);
    ASSERT_EQ(playlist.model().count(), 2);
    ASSERT_EQ(playlist.model().item(1)->missingKind(), MissingSource::Picture);

    // The hymn verse goes live; the picture after it, whose drive is away, does not.
    playlist.select(0, GoLive::Yes);
    ASSERT_TRUE(live.item());
    ASSERT_EQ(app->liveDisplay().liveState().layers.body, VLString("Amazing grace"));
    script.questions.clear();
    newNotices();
    playlist.select(1, GoLive::Yes);
    EXPECT_TRUE(script.questions.empty()) << "a notice, no box";
    std::vector<std::string> told = newNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Nothing was sent"), std::string::npos) << told[0];
    namedInMessage(playlist.model().item(1), "picture " + picture);
    EXPECT_NE(told[0].find("Row 2: picture " + picture), std::string::npos) << told[0];
    // The Live Item pane names what the screens and previews still show.
    ASSERT_TRUE(live.item());
    EXPECT_EQ(live.item()->displayTitle(), VLString("Hymn"));
    EXPECT_EQ(app->liveDisplay().liveState().layers.body, VLString("Amazing grace"));

    // The drive mounted: the row finds its picture as it goes live, and goes live once the
    // workers prepared it.
    fs::create_directories(stick);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(picture), "PNG"));
    playlist.select(1, GoLive::Yes);
    EXPECT_TRUE(newNotices().empty());
    ASSERT_TRUE(desktop::processEventsUntil([&] { return live.item() && live.item()->kind() == kItemImage; }, 60000));
    EXPECT_EQ(live.item()->kind(), kItemImage);
    EXPECT_EQ(playlist.model().item(1)->missingKind(), MissingSource::None);
    ASSERT_TRUE(app->liveDisplay().liveState().layers.foreground);
    EXPECT_EQ(app->liveDisplay().liveState().layers.foreground->filename(), VLString(picture));
}

// A text row whose background picture is away at Open would go live on black without a word: it
// is named with the rows that miss their source, sends nothing while the picture is away, and
// goes live on it once it is back.
TEST_F(SourcesAwayTest, ATextRowWhoseBackgroundPictureIsAwayIsToldAndGoesLiveOnceItIsBack)
{
    const std::string picture = stick + "/back.png";
    const std::string service = path_("service.playlist");
    const std::string text = "<?xml version=\"1.0\"?>\n<presenteritemlist xmlns=\"orvanta/presenteritemlist\">\n"
                             "<item type=\"text\" title=\"Hymn\">\n\t<text type=\"text\">\n\t\t<body>Amazing grace</body>\n"
                             "\t</text>\n</item>\n<item type=\"text\" title=\"Psalm\">\n\t<text type=\"text\">\n"
                             "\t\t<body>The Lord is my shepherd</body>\n\t</text>\n\t<bgimage mode=\"stretch\">" + picture +
                             "</bgimage>\n</item>\n</presenteritemlist>\n";
    ASSERT_EQ(vell::VLFile::writeAtomically(VLString(service), text.data(), text.size()), VL_STATUS_SUCCESS);
    build();
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    ASSERT_TRUE(config->init());
    cantica::theAppConfig() = *config;
    ASSERT_TRUE(app->InitInstance()) << app->failure().toUtf8();
    auto& playlist = dynamic_cast<PlaylistView&>(*app->playlistView());
    auto& live = dynamic_cast<CurrentItemView&>(*app->liveView());
    playlist.chooseOpenPath = [&](QWidget*) { return VLString(service); };
    script.questions.clear();
    playlist.runCommand(kPlaylistOpen);
    ASSERT_EQ(playlist.model().count(), 2);
    EXPECT_EQ(playlist.model().item(1)->missingKind(), MissingSource::Background);
    ASSERT_EQ(script.questions.size(), 1u);
    EXPECT_NE(script.questions[0].find("Row 2: " + namedInMessage(playlist.model().item(1), "background picture " + picture)),
              std::string::npos)
        << script.questions[0];

    playlist.select(0, GoLive::Yes);
    ASSERT_EQ(app->liveDisplay().liveState().layers.body, VLString("Amazing grace"));
    script.questions.clear();
    newNotices();
    playlist.select(1, GoLive::Yes);
    EXPECT_TRUE(script.questions.empty()) << "a notice, no box";
    std::vector<std::string> told = newNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Nothing was sent"), std::string::npos) << told[0];
    namedInMessage(playlist.model().item(1), "background picture " + picture);
    EXPECT_NE(told[0].find("Row 2: background picture " + picture), std::string::npos) << told[0];
    ASSERT_TRUE(live.item());
    EXPECT_EQ(live.item()->displayTitle(), VLString("Hymn"));
    EXPECT_EQ(app->liveDisplay().liveState().layers.body, VLString("Amazing grace"));

    // The drive mounted: the row finds its picture as it goes live, waits for the workers to
    // prepare it (sent before, it would show on black), and shows on it.
    fs::create_directories(stick);
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(picture), "PNG"));
    playlist.select(1, GoLive::Yes);
    EXPECT_TRUE(newNotices().empty());
    EXPECT_EQ(app->liveDisplay().liveState().layers.body, VLString("Amazing grace")) << "sent before its background";
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] { return app->liveDisplay().liveState().layers.body == VLString("The Lord is my shepherd"); }, 60000));
    EXPECT_EQ(playlist.model().item(1)->missingKind(), MissingSource::None);
    const ShownLayers shown = app->liveDisplay().liveState().layers;
    EXPECT_EQ(shown.body, VLString("The Lord is my shepherd"));
    ASSERT_TRUE(shown.background);
    EXPECT_TRUE(shown.background->isLoaded());
    EXPECT_EQ(shown.background->filename(), VLString(picture));
}

// The notice of a row that sends nothing is no box, with the toolkit's own dialogs too: it
// shows in the main window's notice area, and the keys the operator steps on with, typed into
// the Live Item pane, act at once (Space sends the live section again, Escape blacks the
// screens) while it stays up.
TEST_F(SourcesAwayTest, TheNoticeOfARowNotSentHoldsNoKeyTheOperatorStepsWith)
{
    const std::string picture = stick + "/welcome.png";
    const std::string service = path_("service.playlist");
    const std::string text = "<?xml version=\"1.0\"?>\n<presenteritemlist xmlns=\"orvanta/presenteritemlist\">\n"
                             "<item type=\"text\" title=\"Hymn\">\n\t<text type=\"text\">\n\t\t<body>Amazing grace</body>\n"
                             "\t</text>\n</item>\n<item type=\"image\">\n\t<image>" + picture + "</image>\n</item>\n"
                             "</presenteritemlist>\n";
    ASSERT_EQ(vell::VLFile::writeAtomically(VLString(service), text.data(), text.size()), VL_STATUS_SUCCESS);
    build(Dialogs::Desktop);
    config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
    ASSERT_TRUE(config->init());
    cantica::theAppConfig() = *config;
    ASSERT_TRUE(app->InitInstance()) << app->failure().toUtf8();
    auto& playlist = dynamic_cast<PlaylistView&>(*app->playlistView());
    playlist.chooseOpenPath = [&](QWidget*) { return VLString(service); };
    // Open answers the operator's command: what it met is still a box.
    desktop::testing::onNextModal<CHtmlMessageBox>([](CHtmlMessageBox* box) { typeInto(*box, Qt::Key_Return); });
    playlist.runCommand(kPlaylistOpen);
    ASSERT_EQ(playlist.model().count(), 2);
    playlist.select(0, GoLive::Yes);
    ASSERT_EQ(app->liveDisplay().liveState().layers.body, VLString("Amazing grace"));
    newNotices();

    // A box here would be a modal dialog the watch does not expect, which fails the test.
    playlist.select(1, GoLive::Yes);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const std::vector<std::string> told = newNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Nothing was sent"), std::string::npos) << told[0];

    auto* live = dynamic_cast<QWidget*>(app->liveView());
    ASSERT_NE(live, nullptr);
    const auto type = [live](Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(live, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(live, &release);
    };
    type(Qt::Key_Escape);
    EXPECT_TRUE(app->liveDisplay().liveState().layers.black) << "Escape did not black the screens";
    type(Qt::Key_Space);
    EXPECT_FALSE(app->liveDisplay().liveState().layers.black) << "Space did not send the live section again";
    EXPECT_EQ(app->liveDisplay().liveState().layers.body, VLString("Amazing grace"));
    EXPECT_EQ(app->notices().openNotices().size(), 1u) << "the notice went unread";
}

// Sixty rows whose pictures are on a drive that is away, their names long and alike, each taken
// live with F9: the operator is told in two notices (what start-up found, and what each step
// did not send), each naming its rows; the Live Item pane keeps its height, the last rows'
// files are named in full, and the keys close the notices.
TEST_F(SourcesAwayTest, SixtyRowsThatSendNothingLeaveTheLivePaneItsHeightAndNameTheirFilesInFull)
{
    const std::string folder = stick + "/Sunday evening service, backgrounds for the songs of the evening";
    const auto file = [&](int row) { return folder + "/Background for the song of the evening " + std::to_string(row) + ".jpg"; };
    std::string content = "<?xml version=\"1.0\"?>\n<presenteritemlist>";
    for (int row = 1; row <= 60; ++row)
        content += "<item type=\"image\"><image>" + file(row) + "</image></item>";
    content += "</presenteritemlist>";
    fs::create_directories(data + "Presenter");
    const VLString autosaved(data + "Presenter/CurrentPlaylist.xml");
    ASSERT_EQ(vell::VLFile::writeAtomically(autosaved, content.data(), content.size()), VL_STATUS_SUCCESS);

    PlaylistView& playlist = startProgram();
    ASSERT_EQ(playlist.model().count(), 60);
    QWidget* window = app->mainWnd()->widget();
    window->resize(1200, 1000);
    window->show();
    for (int row = 1; row <= 60; ++row)
        app->onKey(int(VK_F1 + 8)); // F9
    auto* area = dynamic_cast<NoticeArea*>(window->findChild<QWidget*>(QString::fromLatin1(NoticeArea::kObjectName)));
    ASSERT_NE(area, nullptr);
    // Laid out once the window has handled what was posted: every notice as high as its text.
    desktop::processEventsUntil(
        [&] {
            const std::vector<QLabel*> labels = area->noticeLabels();
            return !labels.empty() && std::all_of(labels.begin(), labels.end(), [](const QLabel* label) {
                return label->isVisible() && label->height() >= label->heightForWidth(label->width());
            });
        },
        3000);

    const std::vector<Notice> open = app->notices().openNotices();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].rows.size(), 60u) << "what start-up found";
    EXPECT_EQ(open[1].rows.size(), 60u) << "what each step did not send";
    EXPECT_EQ(open[1].rows.back(), (NoticeRow{60, VLString("picture " + file(60))}));

    auto* live = dynamic_cast<CurrentItemView*>(app->liveView());
    ASSERT_NE(live, nullptr);
    const QWidget* column = area->parentWidget();
    ASSERT_GT(column->height(), 300);
    EXPECT_LE(area->height(), column->height() * NoticeArea::kShareOfColumn / 100);
    EXPECT_GE(live->height(), column->height() - column->height() * NoticeArea::kShareOfColumn / 100);
    ASSERT_EQ(area->noticeLabels().size(), 2u);
    const std::string newest = area->noticeLabels()[0]->text().toStdString();
    EXPECT_NE(newest.find("60 rows, the last 4:"), std::string::npos) << newest;
    for (int row : {57, 60})
        EXPECT_NE(newest.find("Row " + std::to_string(row) + ": picture " + file(row)), std::string::npos)
            << row << " in " << newest;
    for (QLabel* label : area->noticeLabels())
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "squeezed";

    // The keys close the newest notice, and leave the other.
    auto* shortcut = area->findChild<QShortcut*>();
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->key(), NoticeArea::closeKeys());
    emit shortcut->activated();
    QCoreApplication::processEvents();
    ASSERT_EQ(app->notices().openNotices().size(), 1u);
    EXPECT_EQ(app->notices().openNotices()[0].id, open[0].id);
    for (QToolButton* close : area->closeButtons())
        EXPECT_EQ(close->focusPolicy(), Qt::TabFocus);
    stopProgram();
}

} // namespace
