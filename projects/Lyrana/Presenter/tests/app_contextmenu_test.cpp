// The playlist's item menu through the application's command dispatch: each command acts on the
// row the menu was opened on, whichever row is selected, and also when none is. The
// selected-item pane of the running application shows its item as every command leaves it, and
// its rows act on the sections the item has now.
#include "app_fixture.h"
#include "selection_testsupport.h"

#include <Presenter/models/playlistmodel.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/views/liveview.h>
#include <Presenter/views/playlistview.h>
#include <Presenter/views/selecteditemview.h>
#include <Presenter/views/viewbase.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <functional>

using namespace presenter;
using namespace presentertest;
using vell::VLString;

namespace {

class ContextMenuTest : public AppFixture {
protected:
    // Two text rows, A carrying a font and a transition of its own.
    void SetUp() override
    {
        AppFixture::SetUp();
        build();
        view = std::make_unique<PlaylistView>(*app, model, nullptr);
        for (const char* title : {"A", "B"}) {
            PlaylistItemRef item = PlaylistItem::create();
            item->buildFromText(kFormatText, VLString(title), VLString("words"), {}, {});
            model.append(item);
        }
        ownFont.name(VLString("Times New Roman"));
        a()->setFont(ownFont);
        a()->setTransition(DisplayTransition(1, 400));
        view->resize(300, 400);
        (void)view->grab(); // lays the rows out
    }
    void TearDown() override
    {
        view.reset();
        AppFixture::TearDown();
    }

    PlaylistItemRef a() const { return model.item(0); }
    PlaylistItemRef b() const { return model.item(1); }

    // A right click on row's sample box, with command chosen from the menu that opens.
    void chooseOnRow(int row, int command)
    {
        view->menuOpener = [this, command](int, bool) { app->onCommand(command); };
        const CRect box = model.item(row)->sampleBoxRect(kViewPlaylist);
        ASSERT_TRUE(view->rightButton(QPoint(box.left + 2, box.top + 2)));
    }

    PlaylistModel model;
    std::unique_ptr<PlaylistView> view;
    DisplayFont ownFont;
};

TEST_F(ContextMenuTest, EachCommandActsOnTheRightClickedRow)
{
    using Script = RecordingDialogs::Script;
    struct Case {
        const char* name;
        int command;
        std::function<void(Script&)> answer;
        std::function<bool(const PlaylistItem&)> changed;
    };
    const Case cases[] = {
        {"set effect", kCommandSetEffect,
         [](Script& s) { s.transitions.push_back(DisplayTransition(1, 900)); },
         [](const PlaylistItem& item) { return item.hasTransition() && item.transition().duration() == 900; }},
        {"set font", kCommandSetFont,
         [this](Script& s) { s.fonts.push_back(ownFont); },
         [](const PlaylistItem& item) { return item.hasFont(); }},
        {"set background", kCommandSetBackground,
         [](Script& s) {
             BackgroundChoice choice;
             choice.choice = 1;
             choice.color = 0x123456;
             s.backgrounds.push_back(choice);
         },
         [](const PlaylistItem& item) { return item.backgroundColor() == 0x123456; }},
    };
    for (const bool aSelected : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (aSelected ? ", A selected" : ", nothing selected"));
            b()->clearFont();
            b()->clearTransition();
            b()->setBackgroundColor(kNoColor);
            if (aSelected)
                view->select(0, GoLive::No);
            else
                view->clearSelection();
            c.answer(script);
            chooseOnRow(1, c.command);
            EXPECT_TRUE(c.changed(*b()));
            EXPECT_EQ(a()->backgroundColor(), kNoColor);
            EXPECT_EQ(a()->transition().duration(), 400);
            EXPECT_TRUE(a()->hasFont());
        }
    }
}

TEST_F(ContextMenuTest, ResetAndEditTakeTheRightClickedRowNotTheSelectedOne)
{
    b()->setFont(ownFont);
    view->select(0, GoLive::No);
    chooseOnRow(1, kCommandReset);
    EXPECT_FALSE(b()->hasFont());
    EXPECT_TRUE(a()->hasFont()) << "the selected row keeps its own font";
    EXPECT_TRUE(a()->hasTransition());

    view->clearSelection();
    b()->setFont(ownFont);
    chooseOnRow(1, kCommandReset);
    EXPECT_FALSE(b()->hasFont()) << "nothing selected";

    script.shown.clear();
    view->select(0, GoLive::No);
    chooseOnRow(1, kCommandConvertOrEdit);
    EXPECT_EQ(script.shown, (std::vector<std::string>{"edit B"}));

    // A row that left the list meanwhile is not edited.
    const CRect box = b()->sampleBoxRect(kViewPlaylist);
    view->menuOpener = [](int, bool) {};
    ASSERT_TRUE(view->rightButton(QPoint(box.left + 2, box.top + 2)));
    b()->setFont(ownFont);
    const PlaylistItemRef removed = b();
    model.remove(1);
    app->onCommand(kCommandReset);
    EXPECT_TRUE(removed->hasFont());
}

// A section's menu on an item whose background picture does not load (a drive away): Reset to
// Defaults gives the section the item's picture file, and Set Background starts from the
// section's picture file. Both took the picture's own name, which a picture that does not load
// lacks, so the section lost its picture in the next save.
TEST_F(ContextMenuTest, SectionCommandsKeepAPictureFileThatDoesNotLoad)
{
    const VLString missing("/missing/back.png");
    a()->setBackgroundImageFile(missing, 2);
    DisplayObject& section = *a()->objects()[0];
    section.setBackgroundColor(0x123456);
    section.clearBackgroundImage();
    RecordingPreview selected;
    selected.item = a();
    selected.context = &section;
    app->setSelectedItemView(&selected);
    app->setMenuScope(kScopeSection);
    app->onCommand(kCommandReset);
    EXPECT_TRUE(section.backgroundImage());
    EXPECT_EQ(section.backgroundImageFile().toUtf8(), missing.toUtf8());
    EXPECT_EQ(section.backgroundImageMode(), 2);

    app->setMenuScope(kScopeSection);
    app->onCommand(kCommandSetBackground);
    ASSERT_EQ(script.offered.size(), 1u);
    EXPECT_EQ(script.offered[0].choice, 2);
    EXPECT_EQ(script.offered[0].imageFile.toUtf8(), missing.toUtf8());
    app->setSelectedItemView(nullptr);
}

// The running application with a song of five sections selected in the playlist and listed in
// the selected-item pane.
class SelectedItemPaneTest : public AppFixture {
protected:
    static constexpr int kDeadlineMs = 20000;

    // Counts the pane's paints: what it shows after a change is what its next paint draws.
    class PaintCounter : public QObject {
    public:
        int count = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            return false;
        }
    };

    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        playlist = dynamic_cast<PlaylistView*>(app->playlistView());
        pane = dynamic_cast<SelectedItemView*>(app->selectedItemView());
        ASSERT_NE(playlist, nullptr);
        ASSERT_NE(pane, nullptr);
        song = makeSong("Morning", "", "",
                        {{0, {"Verse one"}}, {0, {"Chorus"}}, {0, {"Verse two"}}, {0, {"Chorus"}}, {0, {"Bridge"}}});
        item = PlaylistItem::create();
        ASSERT_TRUE(item->buildFromSong(song));
        playlist->addItem(item, AddedRow::Unselected);
        playlist->select(0, GoLive::No);
        ASSERT_TRUE(paneDrewEverySection());
        pane->installEventFilter(&paints);
    }

    // Whether the pane's paints have laid out every section the item has now; sections new to
    // the item have no rectangle until the pane draws them.
    bool paneDrewEverySection() const
    {
        return desktop::processEventsUntil(
            [this] {
                for (const DisplayObjectRef& section : item->objects())
                    if (section->drawnRect().IsRectEmpty())
                        return false;
                return true;
            },
            kDeadlineMs);
    }

    static QPoint inside(const CRect& rect) { return QPoint(rect.left + 4, rect.top + 4); }
    QPoint paneRow(size_t row) const { return inside(item->objects()[row]->drawnRect()); }

    // The command chosen from the menu a right click opens on the playlist's row (none for 0).
    void chooseOnPlaylistRow(int command)
    {
        playlist->menuOpener = [this, command](int, bool) {
            if (command)
                app->onCommand(command);
        };
        (void)playlist->grab(); // lays the row out
        ASSERT_TRUE(playlist->rightButton(inside(item->sampleBoxRect(kViewPlaylist))));
    }
    // The command chosen from the menu a right click opens at point of the pane (none for 0).
    void chooseOnPane(const QPoint& point, int command)
    {
        pane->menuOpener = [this, command](int, bool) {
            if (command)
                app->onCommand(command);
        };
        ASSERT_NE(pane->rightButton(point), 0);
    }

    // The text of the section on the displays.
    std::string live() const
    {
        const auto* view = dynamic_cast<const CurrentItemView*>(app->liveView());
        const int section = view && view->item() ? view->liveSection() : -1;
        if (section < 0 || section >= int(view->item()->objects().size()))
            return "nothing";
        return static_cast<const TextDisplayObject&>(*view->item()->objects()[size_t(section)]).body().toUtf8();
    }

    PlaylistView* playlist = nullptr;
    SelectedItemView* pane = nullptr;
    cantica::SongRef song;
    PlaylistItemRef item;
    PaintCounter paints;
};

// Convert to Text that deletes the first chorus: the pane lists the four paragraphs, a double
// click sends the paragraph of its row, and a section command changes that paragraph. The pane
// kept listing the song's five sections: a double click on its first chorus sent the second
// verse, and commands on its rows changed sections the item no longer had.
TEST_F(SelectedItemPaneTest, ListsAndSendsTheSectionsConvertToTextLeft)
{
    const CRect fifthRow = item->objects()[4]->drawnRect();
    script.answers.push_back(6); // Yes, convert the song
    script.editText = [](PlaylistItem& draft) {
        return draft.buildFromText(draft.textType(), draft.title(),
                                   VLString("Verse one\n\nVerse two\n\nChorus\n\nBridge"), {}, {});
    };
    chooseOnPlaylistRow(kCommandConvertOrEdit);
    ASSERT_EQ(item->kind(), kItemText);
    ASSERT_EQ(item->objects().size(), 4u);
    ASSERT_TRUE(paneDrewEverySection()) << "the pane lists the paragraphs the item has now";

    const char* const paragraphs[] = {"Verse one", "Verse two", "Chorus", "Bridge"};
    for (size_t row = 0; row < 4; ++row) {
        pane->leftButton(2, paneRow(row));
        EXPECT_EQ(live(), paragraphs[row]) << row;
    }
    // Where the fifth section was, the pane shows nothing and a double click sends nothing.
    const QImage shown = pane->grab().toImage();
    const QColor background = shown.pixelColor(shown.width() - 2, shown.height() - 2);
    int drawn = 0;
    for (int y = fifthRow.top; y < fifthRow.bottom; ++y)
        for (int x = fifthRow.left; x < fifthRow.right; ++x)
            drawn += shown.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_EQ(drawn, 0);
    pane->leftButton(2, inside(fifthRow));
    EXPECT_EQ(live(), "Bridge");

    BackgroundChoice green;
    green.choice = 1;
    green.color = 0x00ff00;
    script.backgrounds.push_back(green);
    chooseOnPane(paneRow(2), kCommandSetBackground);
    EXPECT_EQ(item->objects()[2]->backgroundColor(), 0x00ff00u);
    EXPECT_EQ(pane->contextObject(), item->objects()[2].get());
    for (const size_t row : {0u, 1u, 3u})
        EXPECT_EQ(item->objects()[row]->backgroundColor(), kNoColor) << row;
}

// Every command that changes the item shown redraws the pane, from the playlist row's menu and
// from the pane's own menus on the item and on a section.
TEST_F(SelectedItemPaneTest, RedrawsAfterEveryChangeToItsItem)
{
    (void)pane->grab(); // lays the header out
    const QPoint header = inside(item->headerRect(kViewSelectedItem));
    enum Where { kPlaylistRow, kPaneHeader, kPaneSection };
    const std::pair<const char*, int> commands[] = {{"set effect", kCommandSetEffect},
                                                    {"set font", kCommandSetFont},
                                                    {"set background", kCommandSetBackground},
                                                    {"reset", kCommandReset}};
    for (const Where where : {kPlaylistRow, kPaneHeader, kPaneSection}) {
        for (const auto& [name, command] : commands) {
            SCOPED_TRACE(std::string(name) + " from " +
                         (where == kPlaylistRow  ? "the playlist row"
                          : where == kPaneHeader ? "the pane's header"
                                                 : "a section"));
            script.transitions = {DisplayTransition(1, 900)};
            script.fonts = {DisplayFont()};
            BackgroundChoice color;
            color.choice = 1;
            color.color = 0x3060a0;
            script.backgrounds = {color};
            // The menu opens first; a right click on a section highlights it, which the pane
            // draws before the command runs.
            QCoreApplication::processEvents();
            const int clicked = paints.count;
            if (where == kPlaylistRow) {
                chooseOnPlaylistRow(0);
            } else {
                chooseOnPane(where == kPaneHeader ? header : paneRow(1), 0);
                if (where == kPaneSection) {
                    ASSERT_TRUE(desktop::processEventsUntil([&] { return paints.count > clicked; }, kDeadlineMs));
                }
            }
            const int before = paints.count;
            app->onCommand(command);
            EXPECT_TRUE(desktop::processEventsUntil([&] { return paints.count > before; }, kDeadlineMs));
        }
    }
}

// A leader's update replaces the item while a section's background dialog is open: the choice
// goes nowhere, as the row the menu was opened on is gone. It was applied through the section
// the replaced item had freed.
TEST_F(SelectedItemPaneTest, ASectionsDialogOutlivingItsItemChangesNothing)
{
    item->setLeaderItem(true);
    const QPoint chorus = paneRow(1);
    item.reset(); // the playlist and the pane hold it alone
    BackgroundChoice color;
    color.choice = 1;
    color.color = 0x3060a0;
    script.backgrounds.push_back(color);
    script.whileOpen = [this] { playlist->replaceLeaderSong(song, LeaderRefresh::Now); };
    chooseOnPane(chorus, kCommandSetBackground);
    item = pane->item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, playlist->selectedItem());
    for (const DisplayObjectRef& section : item->objects())
        EXPECT_EQ(section->backgroundColor(), kNoColor);
}

} // namespace
