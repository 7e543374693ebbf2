// The song selection view over a song database in a temporary folder: the database commands
// with an editor script in place of the song editor, the filter bar and the mouse.
#include "selection_testsupport.h"

#include "../../Cantica/tests/songdbtesthelpers.h"

#include <Presenter/selection/songselectionview.h>

#include <Cantica/songdatabase.h>
#include <Cantica/ui/filedialogs.h>

#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/testing/modaldriver.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/wintypes.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace presenter;
using vell::VLString;

namespace {

constexpr int kWaitMs = 30000;

std::vector<std::string> shownTexts(const SongSelectionView& view)
{
    std::vector<std::string> out;
    for (const SelectionItem* item : view.list().shown())
        out.push_back(item->textEntry()->text().toUtf8());
    return out;
}

void click(QWidget& widget, QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
           QEvent::Type type = QEvent::MouseButtonPress)
{
    QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), button, button, modifiers);
    QCoreApplication::sendEvent(&widget, &event);
}

class SongViewTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scripts.isValid());
        folder.writeSong("Grace.song", songtest::tinySong("Amazing Grace", {"Amazing grace how sweet"}, "grace-uuid"));
        folder.writeSong("Holy.song", songtest::tinySong("Holy holy holy", {"Lord God almighty"}, "holy-uuid"));
        ASSERT_EQ(cantica::theSongDB.open(folder.databaseDir()), VL_STATUS_SUCCESS);
        view = std::make_unique<SongSelectionView>(app, nullptr);
        view->resize(300, 300);
    }
    void TearDown() override
    {
        view.reset();
        cantica::theSongDB.close();
    }

    // A song file for the editor script to copy over the file it is given.
    VLString prepared(const char* name, const cantica::Song& song)
    {
        return folder.writeSong(std::string("../../") + name, song);
    }
    void waitForEditor()
    {
        ASSERT_TRUE(desktop::processEventsUntil([&] { return !view->editing(); }, kWaitMs));
    }
    int indexOf(const char* text) const
    {
        const auto texts = shownTexts(*view);
        const auto it = std::find(texts.begin(), texts.end(), text);
        return it == texts.end() ? -1 : int(it - texts.begin());
    }

    songtest::SongDBFolder folder;
    QTemporaryDir scripts;
    presentertest::SelectionPresenter app;
    std::unique_ptr<SongSelectionView> view;
};

TEST_F(SongViewTest, CreateRunsTheEditorWithoutWaitingAndImportsTheSavedSong)
{
    const VLString source = prepared("New.song", songtest::tinySong("Brand New Song", {"A new line"}));
    const QString flag = scripts.filePath(QStringLiteral("go"));
    view->setEditorProgram(presentertest::writeScript(
        scripts, "editor", "while [ ! -f '" + flag.toStdString() + "' ]; do sleep 0.05; done\ncp '" + source.toUtf8() + "' \"$2\""));

    view->onMenuCommand(kCmdCreateSong);
    // The window thread goes on while the editor runs; the view takes no input meanwhile.
    ASSERT_TRUE(view->editing());
    EXPECT_FALSE(view->isEnabled());
    const QString temporary = QString::fromStdString(view->pendingFile().toUtf8());
    EXPECT_EQ(vell::VLFilename::getFolder(view->pendingFile()), cantica::theSongDB.newSongsDir());
    EXPECT_TRUE(temporary.endsWith(QStringLiteral(".song")));
    EXPECT_TRUE(QFile::exists(temporary));
    view->onMenuCommand(kCmdCreateSong); // a second command while the editor runs does nothing
    QFile(flag).open(QIODevice::WriteOnly);

    waitForEditor();
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(QFile::exists(temporary)); // the temporary file is gone after the import
    EXPECT_GE(indexOf("Brand New Song"), 0);
    EXPECT_EQ(cantica::theSongDB.fileCount(), 3);
    EXPECT_NE(cantica::theSongDB.findEntryByFilename(VLString("Brand New Song.song")), nullptr);
}

// The view goes (the Presenter ends) while the editor has the new song open: the editor runs on
// and saves it, and the next open of the database takes it in.
TEST_F(SongViewTest, CreateWhoseViewWentFirstReachesTheDatabaseAtTheNextOpen)
{
    const VLString source = prepared("Later.song", songtest::tinySong("Saved Later", {"After the end"}));
    const QString flag = scripts.filePath(QStringLiteral("go"));
    const QString done = scripts.filePath(QStringLiteral("done"));
    view->setEditorProgram(presentertest::writeScript(
        scripts, "editor",
        "while [ ! -f '" + flag.toStdString() + "' ]; do sleep 0.05; done\ncp '" + source.toUtf8() + "' \"$2\"\ntouch '"
            + done.toStdString() + "'"));
    view->onMenuCommand(kCmdCreateSong);
    ASSERT_TRUE(view->editing());
    const QString pending = QString::fromStdString(view->pendingFile().toUtf8());
    view.reset();
    cantica::theSongDB.close();

    QFile(flag).open(QIODevice::WriteOnly);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return QFile::exists(done); }, kWaitMs));
    // The editor has ended once its file is written and it is off the command lines.
    ASSERT_TRUE(desktop::processEventsUntil(
        [&] {
            EXPECT_EQ(cantica::theSongDB.open(folder.databaseDir()), VL_STATUS_SUCCESS);
            return !QFile::exists(pending);
        },
        kWaitMs));
    EXPECT_NE(cantica::theSongDB.findEntryByFilename(VLString("Saved Later.song")), nullptr);
    EXPECT_EQ(cantica::theSongDB.fileCount(), 3);
}

// The song view is closed while the Presenter runs on (its database open) and the editor has
// the new song open: the editor's file stays, whatever the editor does after, and reaches the
// database at its next open.
TEST_F(SongViewTest, CreateWhoseViewClosedWhileThePresenterRunsKeepsTheEditorsFile)
{
    const VLString source = prepared("Kept.song", songtest::tinySong("Kept While Running", {"The view went"}));
    const QString flag = scripts.filePath(QStringLiteral("go"));
    const QString done = scripts.filePath(QStringLiteral("done"));
    view->setEditorProgram(presentertest::writeScript(
        scripts, "editor",
        "while [ ! -f '" + flag.toStdString() + "' ]; do sleep 0.05; done\ncp '" + source.toUtf8() + "' \"$2\"\ntouch '"
            + done.toStdString() + "'"));
    view->onMenuCommand(kCmdCreateSong);
    ASSERT_TRUE(view->editing());
    const VLString pending = view->pendingFile();
    view.reset();
    EXPECT_TRUE(vell::VLFileInfo::isFile(pending));

    QFile(flag).open(QIODevice::WriteOnly);
    ASSERT_TRUE(desktop::processEventsUntil([&] { return QFile::exists(done); }, kWaitMs));
    ASSERT_TRUE(desktop::processEventsUntil([&] { return !cantica::SongDatabase::isNewSongOpenInEditor(pending); }, kWaitMs));
    // Whatever the editor's end posts has run by now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(songtest::readBytes(pending), songtest::readBytes(source));
    EXPECT_EQ(cantica::theSongDB.fileCount(), 2);

    ASSERT_EQ(cantica::theSongDB.open(folder.databaseDir()), VL_STATUS_SUCCESS);
    EXPECT_NE(cantica::theSongDB.findEntryByFilename(VLString("Kept While Running.song")), nullptr);
    EXPECT_FALSE(vell::VLFileInfo::exists(pending));
}

TEST_F(SongViewTest, CreateLeftUnsavedImportsNothingAndRemovesTheTemporaryFile)
{
    view->setEditorProgram(presentertest::writeScript(scripts, "editor", "exit 0"));
    view->onMenuCommand(kCmdCreateSong);
    const QString temporary = QString::fromStdString(view->pendingFile().toUtf8());
    waitForEditor();
    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_EQ(cantica::theSongDB.fileCount(), 2);
    EXPECT_EQ(view->list().fullCount(), 4);
}

TEST_F(SongViewTest, EditReplacesTheSongsTextsAndThePreviewKeepsItsItem)
{
    const VLString source = prepared("Edited.song", songtest::tinySong("Amazing Love", {"And can it be"}, "grace-uuid"));
    view->setEditorProgram(presentertest::writeScript(scripts, "editor", "cp '" + source.toUtf8() + "' \"$2\""));
    const int grace = indexOf("Amazing Grace");
    ASSERT_GE(grace, 0);
    view->selectItem(grace, GoLive::No, OpenNode::Toggle);
    ASSERT_TRUE(app.preview.item);
    const PlaylistItemRef previewed = app.preview.item;

    view->onMenuCommand(kCmdEditSong);
    EXPECT_FALSE(view->isEnabled());
    waitForEditor();
    EXPECT_EQ(indexOf("Amazing Grace"), -1);
    EXPECT_GE(indexOf("Amazing Love"), 0);
    EXPECT_GE(indexOf("And can it be"), 0);
    EXPECT_EQ(view->selectedIndex(), -1);
    // The preview's item outlived the deleted entry, with the song as it was.
    EXPECT_EQ(app.preview.item, previewed);
    EXPECT_EQ(app.preview.item->song()->info().title(), VLString("Amazing Grace"));
}

TEST_F(SongViewTest, RemoveAsksAndTheLiveCopyKeepsTheSong)
{
    const int holy = indexOf("Holy holy holy");
    ASSERT_GE(holy, 0);
    view->selectItem(holy, GoLive::Yes, OpenNode::Toggle); // live
    ASSERT_TRUE(app.liveItem.live);

    app.answer = IDNO;
    view->onMenuCommand(kCmdRemoveSong);
    EXPECT_EQ(cantica::theSongDB.fileCount(), 2);

    app.answer = IDYES;
    view->onMenuCommand(kCmdRemoveSong);
    EXPECT_EQ(cantica::theSongDB.fileCount(), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.songFile("Holy.song").toUtf8())));
    EXPECT_EQ(indexOf("Holy holy holy"), -1);
    EXPECT_EQ(indexOf("Lord God almighty"), -1);
    EXPECT_EQ(view->selectedIndex(), -1);

    // The live copy still holds its song and paints (the sanitizer watches for freed memory).
    EXPECT_EQ(app.liveItem.liveSong()->info().title(), VLString("Holy holy holy"));
    QImage image = desktop::newImage(QSize(300, 60));
    QPainter painter(&image);
    CDC cdc(&painter);
    XDC dc(&cdc);
    EXPECT_GT(app.liveItem.live->drawHeader(app, 1, dc, CRect(0, 0, 300, 60), false, false), 0);
}

// Add Song to Database opens its file dialog (and the import's progress) over the operator's
// window, also when no window of the program is active.
TEST_F(SongViewTest, ImportOpensOverTheOperatorsWindow)
{
    cantica::theSongDB.setImportDialogs(cantica::chooseImportFiles, cantica::chooseImportFolder);
    QWidget operatorWindow;
    view->setParent(&operatorWindow);
    QWidget* dialogParent = nullptr;
    desktop::testing::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        dialogParent = dialog->parentWidget();
        dialog->reject();
    });
    view->runMenuCommand(kCmdImportSongs);
    view->setParent(nullptr);
    cantica::theSongDB.setImportDialogs({}, {});
    EXPECT_EQ(dialogParent, &operatorWindow);
}

TEST_F(SongViewTest, FilterBarClicksAndKeys)
{
    view->onChar('h');
    view->onChar('o');
    EXPECT_EQ(shownTexts(*view), (std::vector<std::string>{"Amazing grace how sweet", "Holy holy holy"}));
    const size_t calls = app.calls.size();
    view->onChar(',');
    EXPECT_EQ(view->list().filter(), VLString("ho,")); // the filter's, not the Presenter's
    EXPECT_EQ(app.calls.size(), calls);
    (void)view->grab();
    // A click on the label shows everything again.
    click(*view, view->filterLabelRect().center(), Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->list().shownCount(), 4);
    (void)view->grab();

    // Shift+click selects and adds; a double click makes live.
    const QRect row = view->rowRect(1);
    ASSERT_FALSE(row.isEmpty());
    click(*view, row.center(), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedIndex(), 1);
    EXPECT_EQ(app.playlist.added.size(), 1u);
    EXPECT_GE(app.playlist.cleared, 1);
    EXPECT_FALSE(app.liveItem.live);
    click(*view, row.center(), Qt::LeftButton, Qt::NoModifier, QEvent::MouseButtonDblClick);
    EXPECT_TRUE(app.liveItem.live);

    // Keys move and Insert adds; F5 goes to the Presenter.
    view->onKey(int(VK_DOWN));
    EXPECT_EQ(view->selectedIndex(), 2);
    view->onKey(int(VK_INSERT));
    EXPECT_EQ(app.playlist.added.size(), 2u);
    view->onKey(int(VK_END));
    EXPECT_EQ(view->selectedIndex(), 3);
    view->onKey(int(VK_DOWN));
    EXPECT_EQ(view->selectedIndex(), 3);

    // Key events as the window gets them: moves, function keys, typed filter characters.
    auto press = [&](int key, const QString& text = QString()) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(view.get(), &event);
    };
    press(Qt::Key_Home);
    EXPECT_EQ(view->selectedIndex(), 0);
    press(Qt::Key_F5);
    EXPECT_EQ(app.calls.back(), "key " + std::to_string(VK_F1 + 4));
    press(Qt::Key_L, QStringLiteral("l"));
    EXPECT_EQ(view->list().filter(), VLString("l"));
    EXPECT_EQ(view->selectedIndex(), -1);
    press(Qt::Key_Backspace);
    EXPECT_EQ(view->list().filter(), VLString());
}

} // namespace
