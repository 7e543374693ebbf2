// The selection pane in the running application: Add to playlist and Go Live lit only over a
// selection they act on (never in the bibles view, where only Insert adds a verse), and the
// bibles view on a first run.
#include "app_fixture.h"

#include "../../Cantica/tests/songdbtesthelpers.h"

#include <Presenter/mainwnd/controlwnds.h>
#include <Presenter/mainwnd/panes.h>
#include <Presenter/selection/bibleselectionview.h>
#include <Presenter/selection/songselectionview.h>

#include <Cantica/bible.h>
#include <Cantica/bibledatabase.h>

#include <Panekit/pkcomponent.h>

#include <fstream>

using namespace presenter;
using presentertest::AppFixture;
using vell::VLString;

namespace {

// The selection bar's buttons as lit or not: "add live", "add -", "- -".
std::string lit(Presenter& app)
{
    for (int i = 0; i < app.selectionPane()->getPaneCount(); ++i) {
        auto* bar = dynamic_cast<ControlWnd*>(app.selectionPane()->getPane(i)->getWnd());
        PKComponent* add = bar ? bar->getComponentByID(kButtonAddToPlaylist) : nullptr;
        PKComponent* goLive = bar ? bar->getComponentByID(kButtonGoLive) : nullptr;
        if (add && goLive)
            return std::string(add->isEnabled() ? "add" : "-") + " " + (goLive->isEnabled() ? "live" : "-");
    }
    return "no bar";
}

using SelectionPaneTest = AppFixture;

TEST_F(SelectionPaneTest, NeverLitInTheBiblesViewWhereTheyDoNothing)
{
    songtest::SongDBFolder songs;
    songs.writeSong("Grace.song", songtest::tinySong("Amazing Grace", {"Amazing grace how sweet"}, "grace-uuid"));
    const std::string bibleFile = path_("short.xml");
    std::ofstream(bibleFile) << "<bible n=\"Short\"><book n=\"John\"><chapter n=\"1\"><verse n=\"1\">In the "
                                "beginning was the Word.</verse></chapter></book></bible>";
    build();
    config->setRegistryString(VLString(), VLString("SongDatabaseDir"), songs.databaseDir());
    Presenter& app = start();
    cantica::BibleDatabase bibles(VLString(path_("Bibles")));
    ASSERT_TRUE(bibles.importFile(VLString(bibleFile), false, false));
    auto* songView = dynamic_cast<SongSelectionView*>(app.selectionPane()->view(0));
    auto* bibleView = dynamic_cast<BibleSelectionView*>(app.selectionPane()->view(2));
    ASSERT_NE(songView, nullptr);
    ASSERT_NE(bibleView, nullptr);
    bibleView->build({bibles.bibles().next()});
    EXPECT_EQ(lit(app), "- -");

    // A song selected lights them; they stay off in the bibles view, with a verse chosen too.
    songView->selectItem(0, GoLive::No, OpenNode::KeepOpen);
    EXPECT_EQ(lit(app), "add live");
    app.onCommand(30); // Bibles
    EXPECT_EQ(lit(app), "- -");
    for (int row = 0; row < 4; ++row)
        bibleView->selectItem(row, GoLive::No, OpenNode::KeepOpen); // bible, book, chapter, verse
    ASSERT_EQ(bibleView->selectedIndex(), 3);
    EXPECT_EQ(lit(app), "- -");

    // Back in the songs, the song left selected before is no longer: nothing is lit over nothing.
    app.onCommand(28);
    EXPECT_EQ(songView->selectedIndex(), -1);
    EXPECT_EQ(lit(app), "- -");
    songView->selectItem(0, GoLive::No, OpenNode::KeepOpen);
    EXPECT_EQ(lit(app), "add live");
}

// A first run: the bibles view says there is no bible and which of its menu entries import one.
TEST_F(SelectionPaneTest, BiblesViewWithoutABibleSaysHowToImportOne)
{
    Presenter& app = start();
    auto* bibleView = dynamic_cast<BibleSelectionView*>(app.selectionPane()->view(2));
    ASSERT_NE(bibleView, nullptr);
    ASSERT_EQ(bibleView->tree().count(), 0);
    const std::string text = BibleSelectionView::noBibleText().toStdString();
    EXPECT_NE(text.find("No bible"), std::string::npos) << text;
    for (const MenuLine& line : selectionMenuLines(kMenuBibles, false, false)) {
        QString entry = QString::fromUtf8(line.text);
        entry.remove(QLatin1Char('&'));
        EXPECT_NE(text.find(entry.toStdString()), std::string::npos) << text;
    }

    // It is written on the pane, which is otherwise only its background.
    bibleView->resize(300, 200);
    const QImage empty = bibleView->grab().toImage();
    const QColor background = empty.pixelColor(empty.width() - 2, empty.height() - 2);
    int written = 0;
    for (int y = 0; y < empty.height() / 2; ++y)
        for (int x = 0; x < empty.width() - 20; ++x)
            written += empty.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_GT(written, 100);
}

} // namespace
