// The viewer in process, offscreen: song windows from the command line, the recent-file list
// stored as it changes, the commands' update rules, the keys of the Key menu, twelve transposes
// and Refresh, Copy, New Window, and a PDF print that holds the song's title.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>

#include <Lyricglass/commandids.h>
#include <Lyricglass/lyricglassdoc.h>
#include <Lyricglass/lyricglassview.h>
#include <Lyricglass/mainframe.h>
#include <Cantica/songfiletype.h>
#include <Trellis/document/mdidocument.h>

#include "viewerfixture.h"

namespace lyricglasstest {
namespace {

namespace cmd = lyricglass::cmd;
using lyricglass::CLyricglassView;

// Shorthands over the fixture's app. frame() and view() dereference without a check, so a test
// first runs makeApp(...).InitInstance(), and view() also needs an open song window. view()
// follows the active window: after New Window it gives another view than before.
class Viewer : public ViewerFixture {
protected:
    lyricglass::CMainFrame& frame() { return *app->mainFrame(); }
    CLyricglassView& view() { return *frame().activeView(); }
    // Runs the update rules first, so the answer fits the state right after the last command. A
    // hidden or missing action counts as not enabled, so a false answer does not tell which of the
    // three it was.
    bool enabled(int id)
    {
        frame().updateCommandStates();
        QAction* action = frame().action(id);
        return action && action->isEnabled() && action->isVisible();
    }
    /* The song's sections as written (the id and time the writer adds are left out). */
    std::string songText()
    {
        const std::string text =
            view().document().songDoc().song().saveToText(cantica::kSongFileSong, cantica::XmlProlog::omit).toUtf8();
        // The cut at the first block also leaves out the title and the rest of the info part.
        // Without a block find gives npos, which min turns into the text's size: the result is
        // then empty, where substr(npos) would throw.
        return text.substr(std::min(text.find("<block"), text.size()));
    }
};

TEST_F(Viewer, OpensTheFilesOfItsCommandLineMaximised)
{
    ASSERT_TRUE(writeSong(song("one.song"), "One"));
    ASSERT_TRUE(writeSong(song("two.song"), "Two"));
    // The missing file stands between two good ones: a count of 2 shows that it opens no document
    // and does not stop the files after it.
    ASSERT_TRUE(makeApp({song("one.song"), song("missing.song"), song("two.song")}).InitInstance());
    EXPECT_EQ(app->docTemplate()->documentCount(), 2);
    EXPECT_TRUE(frame().mdiArea()->activeSubWindow()->isMaximized());
    EXPECT_EQ(app->recentFiles().size(), 2);
    app->openIfFile(song("one.song"));
    app->openIfFile(songs.path());
    EXPECT_EQ(app->docTemplate()->documentCount(), 2) << "an open file is reused; a folder is no file";
}

TEST_F(Viewer, TheRecentFileListIsStoredAsItChangesSoAnEndWithoutExitKeepsIt)
{
    ASSERT_TRUE(writeSong(song("one.song"), "One"));
    ASSERT_TRUE(writeSong(song("two.song"), "Two"));
    ASSERT_TRUE(makeApp({song("one.song")}).InitInstance());
    // One file comes from the command line and one is opened later, so the list has to be stored
    // after each of the two changes.
    app->openIfFile(song("two.song"));
    // What a viewer killed now (or whose X server went) leaves of its settings: the file on disk.
    QFile stored(QSettings().fileName());
    // The app is still alive here, as TearDown has not run. Whatever it would write only at its
    // end is not in the file yet.
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << stored.fileName().toStdString();
    const QByteArray text = stored.readAll();
    for (const char* name : {"one.song", "two.song"})
        EXPECT_TRUE(text.contains(song(name).toUtf8())) << name << "\n" << text.toStdString();
}

TEST_F(Viewer, UpdateRulesFollowTheProfileAndTheCapo)
{
    ASSERT_TRUE(writeSong(song("one.song"), "One"));
    ASSERT_TRUE(makeApp({song("one.song")}).InitInstance());
    // Words: no chords, so no capo.
    EXPECT_FALSE(enabled(cmd::kWords));
    EXPECT_TRUE(enabled(cmd::kChords));
    EXPECT_FALSE(enabled(cmd::kCapoUp));
    EXPECT_FALSE(enabled(cmd::kCapoBrackets));
    EXPECT_FALSE(enabled(cmd::kOhp));
    EXPECT_FALSE(enabled(cmd::kBassNotes));
    // Run although the item is disabled: the capo has to stay at 0 also when the command does not
    // come through the menu.
    frame().runCommand(cmd::kCapoUp);
    EXPECT_EQ(view().capo(), 0);

    frame().runCommand(cmd::kChords);
    EXPECT_TRUE(enabled(cmd::kWords));
    EXPECT_FALSE(enabled(cmd::kChords));
    EXPECT_TRUE(enabled(cmd::kCapoUp));
    EXPECT_FALSE(enabled(cmd::kCapoDown));
    // Runs past the limit on purpose, to show that the capo stops there. This holds only while
    // kMaxCapo is at most 12; a higher limit needs more rounds.
    for (int i = 0; i < 12; ++i)
        frame().runCommand(cmd::kCapoUp);
    EXPECT_EQ(view().capo(), lyricglass::kMaxCapo);
    EXPECT_FALSE(enabled(cmd::kCapoUp));
    EXPECT_TRUE(enabled(cmd::kCapoDown));

    // The test reads the profile's value instead of assuming one, and checks only that the command
    // turns it round. The last run of the command puts it back.
    const bool brackets = view().getProfile()->capoChordsInBrackets();
    frame().runCommand(cmd::kCapoBrackets);
    // The action is asked directly below, without enabled(), so its check mark has to be brought
    // up to date here.
    frame().updateCommandStates();
    EXPECT_NE(view().getProfile()->capoChordsInBrackets(), brackets);
    EXPECT_EQ(frame().action(cmd::kCapoBrackets)->isChecked(), !brackets);
    frame().runCommand(cmd::kCapoBrackets);
}

TEST_F(Viewer, TheFunctionKeysDoWhatTheKeyMenuShows)
{
    ASSERT_TRUE(writeSong(song("one.song"), "One"));
    ASSERT_TRUE(makeApp({song("one.song")}).InitInstance());
    // Under the Words profile the capo commands are disabled, and triggering a disabled action
    // does nothing.
    frame().runCommand(cmd::kChords);
    const struct {
        int id;
        Qt::Key key;
        bool shift;
    } keys[] = {{cmd::kTransposeUp, Qt::Key_F4, true},
                {cmd::kTransposeDown, Qt::Key_F3, true},
                {cmd::kCapoUp, Qt::Key_F4, false},
                {cmd::kCapoDown, Qt::Key_F3, false}};
    // The plain key converts to a QKeyCombination too, so both cases compare as key sequences: a
    // row with shift true expects Shift+F4, one with false F4 alone.
    for (const auto& k : keys)
        EXPECT_EQ(frame().action(k.id)->shortcut(), QKeySequence(k.shift ? QKeyCombination(Qt::SHIFT, k.key) : k.key))
            << k.id;
    // Goes through the action and not through runCommand, so the link from the menu item to its
    // command is tested as well.
    frame().action(cmd::kCapoUp)->trigger();
    EXPECT_EQ(view().capo(), 1);
    frame().action(cmd::kCapoDown)->trigger();
    EXPECT_EQ(view().capo(), 0);
}

TEST_F(Viewer, TwelveTransposesGiveTheSongBackAndRefreshReadsTheFile)
{
    ASSERT_TRUE(writeSong(song("one.song"), "One"));
    ASSERT_TRUE(makeApp({song("one.song")}).InitInstance());
    // Taken from the song and not from what the view shows, so the chords are in it although the
    // Words profile is on.
    const std::string stored = songText();
    frame().runCommand(cmd::kTransposeUp);
    EXPECT_NE(songText(), stored);
    EXPECT_FALSE(view().document().IsModified());
    // Starts at 1 because one transpose has already run: 1 + 11 = 12 steps, a whole octave, after
    // which the chords C and G must be spelled as they were stored.
    for (int i = 1; i < 12; ++i)
        frame().runCommand(cmd::kTransposeUp);
    EXPECT_EQ(songText(), stored);

    // The capo needs the Chords profile. The transpose down then makes the song differ from its
    // file, so that the comparison after Refresh proves something.
    frame().runCommand(cmd::kChords);
    frame().runCommand(cmd::kCapoUp);
    frame().runCommand(cmd::kTransposeDown);
    frame().runCommand(cmd::kRefresh);
    EXPECT_EQ(songText(), stored);
    EXPECT_EQ(view().capo(), 1) << "the capo stays with the view";
    EXPECT_FALSE(enabled(cmd::kChords)) << "and so does the profile";
}

TEST_F(Viewer, CopyPutsTheSongTextOnTheClipboard)
{
    ASSERT_TRUE(writeSong(song("one.song"), "One"));
    ASSERT_TRUE(makeApp({song("one.song")}).InitInstance());
    // The text expected below has neither title nor chords. Each line ends with a newline, and an
    // empty line parts the two sections.
    frame().runCommand(cmd::kCopySongText);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Жук поёт громко\nline two\n\nline three\nline four\n"));
}

TEST_F(Viewer, ANewWindowShowsTheSameSongAndFollowsIt)
{
    ASSERT_TRUE(writeSong(song("one.song"), "One"));
    ASSERT_TRUE(makeApp({song("one.song")}).InitInstance());
    frame().runCommand(cmd::kChords);
    // Kept before New Window runs, since view() gives the new window's view from then on.
    CLyricglassView& first = view();
    frame().runCommand(cmd::kWindowNew);
    ASSERT_EQ(frame().mdiArea()->subWindowList().size(), 2);
    CLyricglassView& second = view();
    ASSERT_NE(&first, &second);
    EXPECT_EQ(&first.document(), &second.document());
    EXPECT_FALSE(enabled(cmd::kWords)) << "every window starts with the Words profile";
    frame().runCommand(cmd::kChords);
    // The first view already shows chords, so a transpose must change its picture. The command
    // itself runs from the second window, the active one.
    const QImage before = first.image();
    frame().runCommand(cmd::kTransposeUp);
    EXPECT_NE(first.image(), before) << "the other window shows the transposed song";
}

TEST_F(Viewer, APdfPrintHoldsTheTitle)
{
    ASSERT_TRUE(writeSong(song("one.song"), "Printed Hymn"));
    ASSERT_TRUE(makeApp({song("one.song")}).InitInstance());
    frame().runCommand(cmd::kChords);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = songs.filePath(QStringLiteral("out.pdf"));
    printer.setOutputFileName(pdf);
    EXPECT_GE(view().print(printer), 1);
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    // Looks at the document's metadata, not at the page, so a title that is merely drawn would not
    // pass.
    EXPECT_EQ(document.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("Printed Hymn"));
    // The reader breaks the text its own way: compare without blanks.
    QString text = document.getAllText(0).text();
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    // One word follows a chord in the first line and the other is the song's last line, with its
    // blank taken out. Finding both on page 0 shows that Cyrillic stays readable as text and that
    // the song is printed to its end.
    EXPECT_TRUE(text.contains(QStringLiteral("громко")) && text.contains(QStringLiteral("linefour"))) << text.toStdString();
}

TEST_F(Viewer, WithoutASongWindowOnlyTheFrameItemsShow)
{
    ASSERT_TRUE(makeApp().InitInstance());
    EXPECT_EQ(app->docTemplate()->documentCount(), 0) << "no empty song at start";
    EXPECT_TRUE(enabled(cmd::kFileOpen));
    EXPECT_FALSE(enabled(cmd::kTransposeUp));
    EXPECT_FALSE(enabled(cmd::kFilePrint));
    EXPECT_FALSE(enabled(cmd::kFileSave));
    // The new song brings a window, and with it the commands that need a song. Save is off before
    // and after.
    frame().runCommand(cmd::kFileNew);
    EXPECT_EQ(app->docTemplate()->documentCount(), 1);
    EXPECT_TRUE(enabled(cmd::kTransposeUp));
    EXPECT_FALSE(enabled(cmd::kFileSave)) << "the viewer never changes its songs";
}

} // namespace
} // namespace lyricglasstest
