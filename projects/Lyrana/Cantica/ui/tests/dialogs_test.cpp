// The song file dialogs' filters and save rule, the about box and the chord dialog.
#include <gtest/gtest.h>

#include <Cantica/cantica.h>
#include <Cantica/filefilter.h>
#include <Cantica/guihooks.h>
#include <Cantica/song.h>
#include <Cantica/songconfig.h>
#include <Cantica/ui/aboutdialog.h>
#include <Cantica/ui/editchorddialog.h>
#include <Cantica/ui/filedialogs.h>

#include "modaldriver.h"

#include <Trellis/htmlmessagebox.h>
#include <Trellis/htmlstatic.h>
#include <desktop/testing/qtapptest.h>
#include <desktop/wintypes.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using cantica::theBaseApp;
using vell::VLString;

// Only the path's text is judged, by its last extension and without regard to case. "/a/Hymn.SONG"
// and "words.Txt" pass, while "/a.song/b" fails because its dot belongs to the folder and the file
// name "b" has no extension.
TEST(SongFileServices, SongFilesAreSongAndTextFilesInAnyCase)
{
    const struct {
        const char* path;
        bool song;
    } cases[] = {{"/a/Hymn.SONG", true}, {"hymn.song", true}, {"words.Txt", true}, {"other.sng", false},
                 {"song.xml", false},    {"song", false},     {"/a.song/b", false}};
    for (const auto& c : cases)
        EXPECT_EQ(theBaseApp.isSongFile(VLString(c.path)), c.song) << c.path;
}

// The position is the filter's place in the save dialog, counted from 1, and it overrides whatever
// extension was typed. "/s/Hymn.song" with position 2 becomes "/s/Hymn.txt" and type 2. Positions
// that name no filter, here 0 and 7, fall back to ".song" and type 1. In "/s.d/Hymn" the folder's
// dot is not taken for an extension, so ".txt" is added at the end.
TEST(SongFileServices, ChosenFilterDecidesTheWrittenFormAndExtension)
{
    const struct {
        const char* chosen;
        int position;
        const char* written;
        int type;
    } cases[] = {
        {"/s/Hymn.song", 2, "/s/Hymn.txt", 2},  {"/s/Hymn", 1, "/s/Hymn.song", 1},
        {"/s/Hymn.txt", 3, "/s/Hymn.sng", 3},   {"/s/Hymn.txt", 0, "/s/Hymn.song", 1},
        {"/s/Hymn", 7, "/s/Hymn.song", 1},      {"/s.d/Hymn", 2, "/s.d/Hymn.txt", 2},
    };
    for (const auto& c : cases) {
        // -1 is none of the types, so a call that leaves the out parameter untouched fails the
        // check on the type.
        int type = -1;
        EXPECT_EQ(cantica::Cantica::getSaveSongPath(VLString(c.chosen), c.position, &type), VLString(c.written))
            << c.chosen << " " << c.position;
        EXPECT_EQ(type, c.type) << c.chosen << " " << c.position;
    }
}

TEST(SongFileServices, FilterTextsBecomeQtFiltersAndPositions)
{
    const QStringList open = cantica::qtNameFilters(VLString(cantica::kSongOpenFilter));
    // The size is asserted because the indexes below would otherwise read past the end of a
    // shorter list.
    ASSERT_EQ(open.size(), 6);
    // Every file, also one without an extension (OpenSong songs).
    EXPECT_EQ(open[0], QStringLiteral("All Files (*)"));
    EXPECT_EQ(open[1], QStringLiteral("Song Files (*.song *.sng *.xml *.txt)"));
    EXPECT_EQ(open[2], QStringLiteral("Lyrana Files (*.song)"));
    // A doubled bracket, a description without patterns in it and a text cut short.
    const QStringList odd = cantica::qtNameFilters(VLString("Songs (*.song))|*.song|Plain|*.txt;;*.text|Cut"));
    // "Songs (*.song))" loses its second bracket and does not get its pattern appended twice.
    // "Plain" has no pattern in its description, so "*.txt;;*.text" is added in brackets, with the
    // empty entry between the semicolons dropped. "Cut" has no pattern part after it and gives no
    // filter.
    EXPECT_EQ(odd, QStringList({QStringLiteral("Songs (*.song)"), QStringLiteral("Plain (*.txt *.text)")}));

    const QStringList save = cantica::qtNameFilters(VLString(cantica::kSongSaveFilter));
    ASSERT_EQ(save.size(), 3);
    // Positions start at 1, which leaves 0 free to mean that the text is not in the list.
    for (int i = 0; i < save.size(); ++i)
        EXPECT_EQ(cantica::nameFilterPosition(save, save[i]), i + 1);
    // getSaveSongPath takes this 0 as the song form, so an unknown filter still leads to a ".song"
    // file.
    EXPECT_EQ(cantica::nameFilterPosition(save, QStringLiteral("Unknown (*.x)")), 0);
}

// These tests build widgets or run modal dialogs, which Qt allows only with an application object,
// so they sit on the Qt fixture. The tests above work on text alone.
class Dialogs : public desktop::testing::QtAppTest {};

// The picture is looked for as resources/about.jpg under the folder given to the configuration.
// Each round has a fresh folder, so the second one cannot find the picture of the first.
TEST_F(Dialogs, AboutBoxShowsThePictureWhenThereIsOne)
{
    for (bool withPicture : {true, false}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        if (withPicture) {
            // QImage::save does not create missing folders, so this one must exist before the
            // picture is written.
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("resources")));
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::red);
            ASSERT_TRUE(picture.save(dir.path() + QStringLiteral("/resources/about.jpg"), "JPG"));
        }
        cantica::Cantica module;
        const cantica::SongConfig config(VLString(dir.path().toStdString()), module);
        cantica::AboutDialog dialog(config);
        EXPECT_EQ(dialog.picture().loaded(), withPicture);
        // grab() paints the dialog into an image without showing it, so no modal loop is needed
        // here.
        const QImage shown = dialog.grab().toImage();
        // A point just inside the corner tells whether the picture reaches the dialog's edge. JPEG
        // is lossy, so red is checked by bounds (above 200, green below 60), while the plain
        // background must be exactly white.
        const QColor corner = shown.pixelColor(2, 2);
        if (withPicture)
            EXPECT_TRUE(corner.red() > 200 && corner.green() < 60) << corner.name().toStdString();
        else
            EXPECT_EQ(corner, QColor(Qt::white));
        const std::string text = dialog.textControl()->GetWindowText().toUtf8();
        // Only fixed fragments are looked for, so the test does not depend on the build text or
        // the address that follow them.
        EXPECT_NE(text.find(" build "), std::string::npos) << text;
        EXPECT_NE(text.find("<p>For more information and support visit <a href=\""), std::string::npos) << text;
    }
}

TEST_F(Dialogs, AboutBoxClosesWithOk)
{
    // The action must be registered before dlgAbout, which does not return until its dialog has
    // closed. The same order holds for the other modal tests here.
    testing_ui::onNextModal<cantica::AboutDialog>([](cantica::AboutDialog* dialog) { dialog->okButton()->click(); });
    EXPECT_EQ(theBaseApp.dlgAbout(nullptr, nullptr), IDOK);
}

// The dialog edits the chord in place. "D/F#" is read as chord 2 and bass 6, the semitones above
// C, and the return value tells whether the edit was taken over.
TEST_F(Dialogs, ChordDialogParsesOnOkAndKeepsTheChordOnCancel)
{
    cantica::SongChord chord(VLString("G"), 5);
    testing_ui::onNextModal<cantica::EditChordDialog>([](cantica::EditChordDialog* dialog) {
        EXPECT_EQ(dialog->chordEdit()->text(), QStringLiteral("G"));
        dialog->chordEdit()->setText(QStringLiteral("D/F#"));
        dialog->accept();
    });
    EXPECT_EQ(theBaseApp.dlgEditChord(chord, nullptr), IDOK);
    EXPECT_EQ(chord.chord(), 2);
    EXPECT_EQ(chord.bass(), 6);
    // The offset is still the 5 given at construction: parsing a new chord text must not move the
    // chord.
    EXPECT_EQ(chord.offset(), 5);

    testing_ui::onNextModal<cantica::EditChordDialog>([](cantica::EditChordDialog* dialog) {
        dialog->chordEdit()->setText(QStringLiteral("A"));
        dialog->reject();
    });
    EXPECT_EQ(theBaseApp.dlgEditChord(chord, nullptr), IDCANCEL);
    // "A" was already in the edit field when the dialog was rejected, so this shows that the field
    // is not read on cancel.
    EXPECT_EQ(chord.toString(0, false), VLString("D/F#"));
}

TEST_F(Dialogs, SaveSongFileReturnsNothingWhenTheWriteFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The filter's extension turns the typed name into a folder's name: the user is asked
    // before it is replaced, says yes, and the write fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Hymn.song")));
    std::vector<std::string> notices;
    // The hook captures the local list by reference, so it has to be taken out again before the
    // test returns.
    cantica::setNoticeHook([&](const VLString& text, unsigned) { notices.push_back(text.toUtf8()); });
    bool asked = false;
    const QString typed = dir.path() + QStringLiteral("/Hymn");
    testing_ui::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        // The question appears only after the file name is accepted, so its action is registered
        // from inside the first one, ahead of the accept() call that leads to it.
        testing_ui::onNextModal<CHtmlMessageBox>([&](CHtmlMessageBox* box) {
            asked = true;
            box->done(IDYES);
        });
        testing_ui::typeFileName(dialog, typed);
        // QFileDialog declares accept() protected, but it is public in QDialog. The call is
        // virtual, so the file dialog's version still runs.
        static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept checks the name
    });
    cantica::Song song;
    song.info().setTitle(VLString("Hymn"));
    EXPECT_EQ(theBaseApp.saveSongFile(&song, VLString(dir.path().toStdString()), nullptr), VLString());
    cantica::setNoticeHook({});
    EXPECT_TRUE(asked);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Hymn.song"), std::string::npos);
}

// The song pickers open on a filter that lists OpenSong songs, which have no extension, and
// the import picker opens over the window of the command that started it.
TEST_F(Dialogs, SongPickersOpenOnAFilterThatListsOpenSongFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"Amazing Grace", "hymn.song", "words.txt"})
        QFile(dir.filePath(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
    // This cuts the patterns out of the selected filter and applies them to the folder. "All Files
    // (*)" leaves "*", which matches all three files, whereas a list such as "*.song *.txt" would
    // miss "Amazing Grace". The search starts from the last bracket because a description may
    // contain brackets too.
    const auto listedByFirstFilter = [&dir](QFileDialog* dialog) {
        const QString filter = dialog->selectedNameFilter();
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        const QStringList patterns = filter.mid(open + 1).chopped(1).split(QLatin1Char(' '));
        return QDir(dir.path()).entryList(patterns, QDir::Files, QDir::Name);
    };
    const QStringList all{QStringLiteral("Amazing Grace"), QStringLiteral("hymn.song"), QStringLiteral("words.txt")};

    QStringList listed;
    QWidget* parent = nullptr;
    QWidget window;
    testing_ui::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        listed = listedByFirstFilter(dialog);
        // The parent is read while the dialog is open, since the dialog may be gone once the
        // picker returns.
        parent = dialog->parentWidget();
        dialog->reject();
    });
    {
        // chooseImportFiles takes no parent argument. The window reaches it through this object,
        // which therefore has to be alive during the call.
        const cantica::ImportDialogOwner owner(&window);
        EXPECT_EQ(cantica::chooseImportFiles(VLString(cantica::kSongOpenFilter)).size(), 0);
    }
    EXPECT_EQ(listed, all);
    EXPECT_EQ(parent, &window);

    // Without this, an action that did not run in the second picker would go unnoticed, because
    // the list from the first would still match.
    listed.clear();
    testing_ui::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        listed = listedByFirstFilter(dialog);
        dialog->reject();
    });
    EXPECT_EQ(cantica::chooseSongFile(VLString(dir.path().toStdString()), nullptr), VLString());
    EXPECT_EQ(listed, all);
}

} // namespace
