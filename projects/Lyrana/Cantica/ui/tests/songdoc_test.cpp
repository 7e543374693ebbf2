// The song document on real files: opening, saving in place and through Save As, a save that
// fails, a file that is no song, and the Save action following the modified state.
#include <gtest/gtest.h>

#include <Cantica/guihooks.h>
#include <Cantica/song.h>
#include <Cantica/ui/songdoc.h>

#include "modaldriver.h"

#include <desktop/testing/qtapptest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

namespace {

using cantica::SongDoc;
using vell::VLString;

// A file that cannot be opened gives an empty text and no error.
std::string readText(const std::string& file)
{
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Notices go into a list instead of to the user, so a test can check how many failures were
// reported and which file they name.
class SongDocTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        cantica::setNoticeHook([this](const VLString& text, unsigned) { m_notices.push_back(text.toUtf8()); });
    }
    // The hook points into this fixture, so it must not stay set after the test.
    void TearDown() override { cantica::setNoticeHook({}); }

    std::string path(const char* name) const { return m_dir.path().toStdString() + "/" + name; }
    // A song with that title written in the form of type.
    std::string writeSong(const char* name, const char* title, int type)
    {
        cantica::Song song;
        song.info().setTitle(VLString(title));
        EXPECT_EQ(song.saveToFile(VLString(path(name)), type), VL_STATUS_SUCCESS);
        return path(name);
    }
    // The title is read through a new Song, so it shows what is on disk and not what the document
    // holds in memory.
    static VLString titleIn(const std::string& file)
    {
        cantica::Song song;
        EXPECT_EQ(song.loadFromFile(VLString(file)), VL_STATUS_SUCCESS);
        return song.info().title();
    }

    QTemporaryDir m_dir;
    std::vector<std::string> m_notices;
};

TEST_F(SongDocTest, SongFileIsSavedInPlaceAndSaveFollowsTheModifiedState)
{
    const std::string file = writeSong("hymn.song", "Old", 1);
    SongDoc doc;
    QAction save;
    doc.setSaveAction(&save);
    ASSERT_TRUE(doc.OnOpenDocument(VLString(file)));
    EXPECT_EQ(doc.fileType(), 1);
    // A QAction starts out enabled, so this shows that the document itself switched it off for an
    // unmodified song.
    EXPECT_FALSE(save.isEnabled());

    doc.song().info().setTitle(VLString("New"));
    doc.SetModifiedFlag();
    EXPECT_TRUE(save.isEnabled());
    // The song form is written straight back to its file. No action for a dialog is registered
    // here, unlike in the text document's test.
    EXPECT_TRUE(doc.OnFileSave());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(save.isEnabled());
    EXPECT_EQ(titleIn(file), VLString("New"));
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(SongDocTest, FailedSaveIsReportedAndTheDocumentStaysModified)
{
    const std::string file = writeSong("hymn.song", "Kept", 1);
    // A plain file stands where the path needs a folder, so the save fails whatever rights the
    // user has. The stream is a temporary and closes at the end of the statement.
    std::ofstream(path("blocker")) << "a file where a folder should be";
    SongDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(VLString(file)));
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.OnSaveDocument(VLString(path("blocker/hymn.song"))));
    EXPECT_TRUE(doc.IsModified());
    // The path changes only with a successful save; after this failure the document still belongs
    // to its old file.
    EXPECT_EQ(doc.GetPathName(), VLString(file));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_NE(m_notices[0].find("blocker/hymn.song"), std::string::npos);
}

TEST_F(SongDocTest, FileThatIsNoSongDoesNotOpen)
{
    const std::string file = writeSong("good.song", "Good", 1);
    // The text stops inside the title with no element closed, so it is not well-formed XML and the
    // song cannot be loaded.
    std::ofstream(path("broken.song")) << "<?xml version=\"1.0\"?><song><info><title>Broken";
    SongDoc doc;
    // A good song is opened first, so that the failed opens below have a path and a title they
    // could wrongly replace.
    ASSERT_TRUE(doc.OnOpenDocument(VLString(file)));
    for (const char* name : {"broken.song", "missing.song"}) {
        EXPECT_FALSE(doc.OnOpenDocument(VLString(path(name)))) << name;
        EXPECT_EQ(doc.GetPathName(), VLString(file)) << name;
        EXPECT_EQ(doc.song().info().title(), VLString("Good")) << name;
    }
    // One notice for each failed open, the broken file and the missing one.
    EXPECT_EQ(m_notices.size(), 2u);
    EXPECT_EQ(readText(path("broken.song")).substr(0, 5), "<?xml") << "the file is left as it was";
}

TEST_F(SongDocTest, ReloadTakesTheFileAgain)
{
    const std::string file = writeSong("hymn.song", "First", 1);
    SongDoc doc;
    EXPECT_FALSE(doc.reload()) << "a new document has no file";
    ASSERT_TRUE(doc.OnOpenDocument(VLString(file)));
    // The file is rewritten behind the document's back, so the new title can only come from
    // reading it again.
    writeSong("hymn.song", "Second", 1);
    EXPECT_TRUE(doc.reload());
    EXPECT_EQ(doc.song().info().title(), VLString("Second"));
}

TEST_F(SongDocTest, TextDocumentAsksForAPathAndTheChosenFilterSetsTheForm)
{
    const std::string file = writeSong("words.txt", "Words", 2);
    SongDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(VLString(file)));
    EXPECT_EQ(doc.fileType(), 2);

    // Cancelled: nothing changes.
    testing_ui::onNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    // Saving a text document asks for a path even though it already has one, and cancelling counts
    // as not saved.
    EXPECT_FALSE(doc.OnFileSave());
    EXPECT_EQ(doc.GetPathName(), VLString(file));

    // The text filter chosen and a name typed with ".song": written as plain text in ".txt".
    const std::string typed = path("renamed.song");
    testing_ui::onNextModal<QFileDialog>([typed](QFileDialog* dialog) {
        // Index 1 is the second filter, which is position 2 and so type 2 in getSaveSongPath. That
        // is why "renamed.song" ends up as "renamed.txt".
        dialog->selectNameFilter(dialog->nameFilters().at(1));
        testing_ui::typeFileName(dialog, QString::fromStdString(typed));
        static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept checks the name
    });
    EXPECT_TRUE(doc.OnFileSave());
    EXPECT_EQ(doc.GetPathName(), VLString(path("renamed.txt")));
    EXPECT_EQ(doc.fileType(), 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(typed)));
    // The extension alone would not prove the form: a song written as XML starts with this header,
    // and plain text does not.
    EXPECT_EQ(readText(path("renamed.txt")).find("<?xml"), std::string::npos);
}

} // namespace
