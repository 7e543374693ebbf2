// The playlist's item menu through the application's command dispatch: each command acts on the
// row the menu was opened on, whichever row is selected, and also when none is.
#include "app_fixture.h"
#include "selection_testsupport.h"

#include <Presenter/models/playlistmodel.h>
#include <Presenter/views/playlistview.h>
#include <Presenter/views/viewbase.h>

#include <gtest/gtest.h>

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

} // namespace
