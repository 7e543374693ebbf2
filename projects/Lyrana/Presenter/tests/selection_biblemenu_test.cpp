// The bible view's menu imports into the bible database and lists the new bible at once, with
// the import's progress reported; a book whose file was cut short shows what it holds and the
// operator is told where it ends.
#include "selection_testsupport.h"

#include <Presenter/selection/bibleselectionview.h>

#include <Cantica/tests/bibleimp.h>

#include <Cantica/bible.h>
#include <Cantica/biblebook.h>
#include <Cantica/bibledatabase.h>
#include <Cantica/guihooks.h>
#include <Cantica/ui/filedialogs.h>
#include <Cantica/ui/windowservices.h>

#include <desktop/testing/modaldriver.h>
#include <desktop/testing/qtapptest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProgressDialog>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace presenter;
using vell::VLString;

namespace {

// Each test builds a BibleDatabase under the fixture's temporary folder, puts a BibleSelectionView
// over it and checks the view's tree, the collected notices or the parents of the dialogs. The
// tests write their import sources as XML, and a lambda stands in for the file chooser where the
// choice is not under test. The tree is read as one flat list of the rows now open, so a row
// number is looked up again after a node above it was opened. The notice and progress hooks are
// free functions' settings that outlast a test body, so they are cleared after each test.
class BibleMenuTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        cantica::setNoticeHook([this](const VLString& html, unsigned) { notices.push_back(html.toUtf8()); });
    }
    void TearDown() override
    {
        // The notice hook captures this fixture and the progress hook a local vector of a test
        // body, so neither may stay set for the next test. Clearing them here also covers a test
        // that an ASSERT ended early.
        cantica::setNoticeHook({});
        cantica::setProgressHook({});
    }

    std::string path(const char* name) const { return folder.filePath(QString::fromUtf8(name)).toStdString(); }
    VLString databaseFolder() const { return VLString(path("Bible Database")); }

    // The row of the tree's node titled title; -1 when none.
    static int rowOf(const BibleSelectionView& view, const char* title)
    {
        // Only rows in the tree now are searched: a book is found after its bible was opened, not
        // before.
        for (int row = 0; row < view.tree().count(); ++row)
            if (view.tree().at(row)->text() == VLString(title))
                return row;
        return -1;
    }
    // Read this before opening a node below the row, as the tests do, since it counts descendants
    // and not direct children.
    static int childCount(const BibleSelectionView& view, int row) { return view.tree().descendantCount(row); }

    // Declared first and so destroyed last: the folder is removed after app is gone.
    QTemporaryDir folder;
    presentertest::SelectionPresenter app;
    std::vector<std::string> notices;
};

TEST_F(BibleMenuTest, TheMenuImportsTheWorldEnglishBibleWithProgressAndListsItAtOnce)
{
    const std::string impPath = path("web.imp");
    // The text comes from a module installed on the machine, so its absence skips the test instead
    // of failing it.
    if (!bibleimp::exportModule("engWEB2015eb", impPath))
        GTEST_SKIP() << "mod2imp or the engWEB2015eb module is not installed (sword-text-web, libsword-utils)";
    const bibleimp::Bible web = bibleimp::parseImp(bibleimp::readFile(impPath));
    ASSERT_GE(web.books.size(), 66u);
    const std::string xmlPath = path("web.xml");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // import reads the file.
    std::ofstream(xmlPath, std::ios::binary) << bibleimp::toXml(web, "World English Bible");

    cantica::BibleDatabase database(databaseFolder());
    ASSERT_EQ(database.open(), VL_STATUS_SUCCESS);
    database.setImportDialogs(
        [&](const VLString&) {
            vell::VLStringArray chosen;
            chosen.add(VLString(xmlPath));
            return chosen;
        },
        {});
    std::vector<std::pair<int, int>> progress;
    cantica::setProgressHook([&](const VLString&, int done, int total) { progress.emplace_back(done, total); });

    BibleSelectionView view(app, database, nullptr);
    EXPECT_EQ(view.tree().count(), 0);
    view.runMenuCommand(kCmdImportBibleFiles);
    ASSERT_EQ(view.tree().count(), 1);
    EXPECT_EQ(view.tree().at(0)->text(), VLString("World English Bible"));

    // A step per book read and per book written, then the end.
    const int total = 2 * int(web.books.size());
    // Guards the index size() - 2 below, which would wrap around on an empty list.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), std::make_pair(0, 0));
    EXPECT_EQ(progress[progress.size() - 2], std::make_pair(total, total));
    EXPECT_EQ(progress.back().first, -1);

    view.selectItem(0, GoLive::No, OpenNode::Toggle);
    EXPECT_EQ(childCount(view, 0), int(web.books.size()));
    const int john = rowOf(view, "John");
    ASSERT_GE(john, 0);
    view.selectItem(john, GoLive::No, OpenNode::Toggle);
    // John has 21 chapters, each a child row of the opened book.
    EXPECT_EQ(childCount(view, john), 21);
    EXPECT_TRUE(notices.empty());
}

// The import dialogs open over the operator's window (not centred on the desktop across the
// projector screens), the file dialog on a filter that lists XML bibles.
TEST_F(BibleMenuTest, ImportDialogsOpenOverTheOperatorsWindowListingXmlBibles)
{
    std::ofstream(path("web.xml")) << "<bible n=\"World English Bible\"/>";
    cantica::BibleDatabase database(databaseFolder());
    ASSERT_EQ(database.open(), VL_STATUS_SUCCESS);
    database.setImportDialogs(cantica::chooseImportFiles, cantica::chooseImportFolder);
    QWidget operatorWindow;
    // The window owns the view and is declared after the database, so the view is deleted while
    // the database still exists.
    auto* view = new BibleSelectionView(app, database, &operatorWindow);

    QWidget* fileParent = nullptr;
    QStringList listed;
    // Registered before the command runs, because the modal dialog keeps runMenuCommand from
    // returning until the handler closes it.
    desktop::testing::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        fileParent = dialog->parentWidget();
        const QString filter = dialog->selectedNameFilter();
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        // Takes the patterns from between the last brackets: a filter such as "Bibles (*.xml
        // *.txt)" would give "*.xml" and "*.txt", the chop removing the closing bracket.
        const QStringList patterns = filter.mid(open + 1).chopped(1).split(QLatin1Char(' '));
        listed = QDir(folder.path()).entryList(patterns, QDir::Files);
        dialog->reject();
    });
    view->runMenuCommand(kCmdImportBibleFiles);
    EXPECT_EQ(fileParent, &operatorWindow);
    EXPECT_EQ(listed, QStringList{QStringLiteral("web.xml")});

    QWidget* folderParent = nullptr;
    desktop::testing::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        folderParent = dialog->parentWidget();
        dialog->reject();
    });
    view->runMenuCommand(kCmdImportBibleFolder);
    EXPECT_EQ(folderParent, &operatorWindow);
    EXPECT_EQ(cantica::importDialogParent(), QApplication::activeWindow()) << "the owner ends with the command";
}

// The import's progress window opens over the operator's window too, also when no window of
// the program is active (as when the file dialog has just gone), and not centred on the desktop.
TEST_F(BibleMenuTest, ImportProgressOpensOverTheOperatorsWindow)
{
    const std::string xmlPath = path("short.xml");
    std::ofstream(xmlPath) << "<bible n=\"Short\"><book n=\"John\"><chapter n=\"1\"><verse n=\"1\">Word</verse>"
                              "</chapter></book></bible>";
    cantica::BibleDatabase database(databaseFolder());
    ASSERT_EQ(database.open(), VL_STATUS_SUCCESS);
    cantica::installWindowServices();
    database.setImportDialogs(
        [&](const VLString&) {
            vell::VLStringArray chosen;
            chosen.add(VLString(xmlPath));
            return chosen;
        },
        {});
    QWidget operatorWindow;
    auto* view = new BibleSelectionView(app, database, &operatorWindow);

    QWidget* progressParent = nullptr;
    int progressShown = 0;
    struct ShowWatch : QObject {
        std::function<void(QProgressDialog*)> shown;
        // Installed on the application, this sees the events of every object in the window thread;
        // returning false lets each one go on to its receiver.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (auto* progress = qobject_cast<QProgressDialog*>(watched); progress && event->type() == QEvent::Show)
                shown(progress);
            return false;
        }
    } watch;
    watch.shown = [&](QProgressDialog* progress) {
        ++progressShown;
        // Read while the window is being shown, since it need not exist any more when the command
        // returns.
        progressParent = progress->parentWidget();
    };
    // Without an active window to fall back on, the parent found below can only come from the
    // view's own window.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    qApp->installEventFilter(&watch);
    view->runMenuCommand(kCmdImportBibleFiles);
    qApp->removeEventFilter(&watch);
    cantica::removeWindowServices();
    EXPECT_EQ(view->tree().count(), 1);
    EXPECT_GE(progressShown, 1);
    EXPECT_EQ(progressParent, &operatorWindow);
}

// John, 5 chapters of 30 verses, as the XML import form.
std::string johnXml()
{
    std::string xml = "<bible n=\"Short\"><book n=\"John\">";
    for (int c = 1; c <= 5; ++c) {
        xml += "<chapter n=\"" + std::to_string(c) + "\">";
        // Each verse carries its chapter and number, as in "Verse 3:16", so a cut can be placed at
        // one exact verse.
        for (int v = 1; v <= 30; ++v)
            xml += "<verse n=\"" + std::to_string(v) + "\">Verse " + std::to_string(c) + ":" + std::to_string(v) +
                   " of a book long enough to be cut.</verse>";
        xml += "</chapter>";
    }
    return xml + "</book></bible>";
}

TEST_F(BibleMenuTest, ABookFileCutShortShowsWhatItHoldsAndIsReported)
{
    struct Case {
        const char* name;
        const char* cutAt; // the book file ends where this text begins, past its first skip bytes
        size_t skip;
        int chapters;      // chapters shown
        const char* where; // in the notice; nullptr: no notice
    };
    // The second case keeps 10 bytes of the match, "16:" with its tab and "Verse ", so verse 16 is
    // begun but not whole and is still the one named. The third ends just before chapter 4,
    // leaving chapter 3 complete with verse 30 as its last.
    const Case cases[] = {
        {"whole", nullptr, 0, 5, nullptr},
        {"cut inside a verse", "16:\tVerse 3:16", 10, 3, "chapter 3 after verse 16"},
        {"cut between chapters", "[4:", 0, 3, "chapter 3 after verse 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        // The case before may have left a shortened book here; each case imports afresh and must
        // find exactly one bible.
        std::filesystem::remove_all(path("Bible Database"));
        const std::string xmlPath = path("john.xml");
        std::ofstream(xmlPath, std::ios::binary) << johnXml();
        {
            // The importer is gone before the file is cut, and a second database then opens the
            // folder, so the view works from what is on disk.
            cantica::BibleDatabase importer(databaseFolder());
            ASSERT_TRUE(importer.importFile(VLString(xmlPath), false, false));
        }
        cantica::BibleDatabase database(databaseFolder());
        ASSERT_EQ(database.open(), VL_STATUS_SUCCESS);
        ASSERT_EQ(database.bibleCount(), 1);
        const std::string bookFile = database.bibles().next()->book(0)->filename().toUtf8();
        if (c.cutAt) {
            const size_t at = bibleimp::readFile(bookFile).find(c.cutAt);
            ASSERT_NE(at, std::string::npos);
            std::filesystem::resize_file(bookFile, at + c.skip);
        }

        BibleSelectionView view(app, database, nullptr);
        view.selectItem(0, GoLive::No, OpenNode::Toggle);
        const int john = rowOf(view, "John");
        ASSERT_GE(john, 0);
        view.selectItem(john, GoLive::No, OpenNode::Toggle);
        EXPECT_EQ(childCount(view, john), c.chapters);
        if (!c.where) {
            EXPECT_TRUE(notices.empty());
            // The whole book has no notice, so the checks that read notices[0] are left out.
            continue;
        }
        // Opening the bible and then the book must report the cut once, not once for each step.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("\"John\" is cut short"), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find(c.where), std::string::npos) << notices[0];
    }
}

} // namespace
