// The live keys in every view of the running application: key events as the toolkit delivers
// them, sent to each view's widget. Only the keys of the live key table act, told apart by the
// key; typed characters leave what is live alone wherever the focus is ("(", "&" and "x" share
// their numbers with Down, Up and F9), and the song view's filter keeps every one of them.
#include "app_fixture.h"

#include <Presenter/app/livedisplay.h>
#include <Presenter/mainwnd/defaultsview.h>
#include <Presenter/mainwnd/mainwnd.h>
#include <Presenter/mainwnd/panes.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/selection/songselectionview.h>
#include <Presenter/views/liveview.h>

#include <QApplication>
#include <QKeyEvent>

#include <string>
#include <vector>

using namespace presenter;
using presentertest::AppFixture;
using vell::VLString;

namespace {

struct Typed {
    int key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
};

// What an operator types: "(" and "&" (shifted digits on a US keyboard, plain keys on a French
// one), "x" (F9's number), a shifted digit, a letter beyond ASCII and punctuation.
const Typed kTyped[] = {
    {Qt::Key_ParenLeft, "(", Qt::ShiftModifier}, {Qt::Key_Ampersand, "&", Qt::ShiftModifier},
    {Qt::Key_X, "x", Qt::NoModifier},           {Qt::Key_X, "X", Qt::ShiftModifier},
    {Qt::Key_Exclam, "!", Qt::ShiftModifier},   {Qt::Key_Eacute, "\u00e9", Qt::NoModifier},
    {Qt::Key_Period, ".", Qt::NoModifier},      {Qt::Key_ParenRight, ")", Qt::ShiftModifier},
};

void press(QWidget* widget, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
}

class LiveKeysTest : public AppFixture {
protected:
    // "Morning" (three sections) live at its first section; "Evening" selected in the playlist,
    // which F9 would put live.
    Presenter& startWithLiveText()
    {
        build();
        config->setRegistryInteger(VLString(Options::kGroup), VLString("LiveAutoSelect"), 1);
        Presenter& app = start();
        for (const char* title : {"Morning", "Evening"}) {
            PlaylistItemRef item = PlaylistItem::create();
            EXPECT_TRUE(item->buildFromText(kFormatText, VLString(title),
                                            VLString(std::string(title) + " one\n\n" + title + " two\n\n" + title +
                                                     " three"),
                                            {}, {}));
            app.playlistView()->addItem(item, AddedRow::Selected);
        }
        app.playlistView()->select(0, GoLive::Yes);
        app.playlistView()->select(1, GoLive::No);
        return app;
    }

    // What the congregation sees, as the live view and the live state hold it.
    static std::string live(Presenter& app)
    {
        auto* view = dynamic_cast<CurrentItemView*>(app.liveView());
        if (!view || !view->item())
            return "nothing";
        return view->item()->title().toUtf8() + " section " + std::to_string(view->liveSection()) +
               (app.liveDisplay().liveState().layers.black ? " black" : "");
    }

    // Every window of the main window that can hold the keyboard focus, and the main window.
    static std::vector<std::pair<std::string, QWidget*>> views(Presenter& app)
    {
        std::vector<std::pair<std::string, QWidget*>> found = {
            {"playlist", dynamic_cast<QWidget*>(app.playlistView())},
            {"live view", dynamic_cast<QWidget*>(app.liveView())},
            {"selected item", dynamic_cast<QWidget*>(app.selectedItemView())},
            {"display list", app.displayListWindow()},
            {"defaults", app.defaultsView() ? app.defaultsView()->widget() : nullptr},
            {"main window", app.mainWnd()->widget()},
        };
        const char* names[] = {"songs and their filter", "images", "bibles", "media"};
        for (int i = 0; i < 4; ++i)
            found.emplace_back(names[i], dynamic_cast<QWidget*>(app.selectionPane()->view(i)));
        return found;
    }
};

TEST_F(LiveKeysTest, TypedCharactersChangeNothingLiveInAnyView)
{
    Presenter& app = startWithLiveText();
    ASSERT_EQ(live(app), "Morning section 0");
    for (const auto& [name, widget] : views(app)) {
        SCOPED_TRACE(name);
        ASSERT_NE(widget, nullptr);
        for (const Typed& typed : kTyped)
            press(widget, typed.key, QString::fromUtf8(typed.text), typed.modifiers);
        EXPECT_EQ(live(app), "Morning section 0");
    }
    // The filter took every character typed into it.
    auto* songs = dynamic_cast<SongSelectionView*>(app.selectionPane()->view(0));
    ASSERT_NE(songs, nullptr);
    EXPECT_EQ(songs->list().filter().toUtf8(), "(&xX!\u00e9.)");
}

TEST_F(LiveKeysTest, TheLiveKeysActInEveryViewThatShowsTheItems)
{
    Presenter& app = startWithLiveText();
    QWidget* playlist = dynamic_cast<QWidget*>(app.playlistView());
    QWidget* liveView = dynamic_cast<QWidget*>(app.liveView());
    QWidget* selected = dynamic_cast<QWidget*>(app.selectedItemView());
    QWidget* window = app.mainWnd()->widget();
    struct Step {
        QWidget* widget;
        int key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
        const char* live;
    };
    const Step steps[] = {
        {playlist, Qt::Key_Down, "", Qt::NoModifier, "Morning section 1"},
        {liveView, Qt::Key_Up, "", Qt::NoModifier, "Morning section 0"},
        {selected, Qt::Key_Space, " ", Qt::NoModifier, "Morning section 1"},
        {liveView, Qt::Key_3, "3", Qt::NoModifier, "Morning section 2"},
        {playlist, Qt::Key_1, "1", Qt::KeypadModifier, "Morning section 0"},
        {window, Qt::Key_2, "2", Qt::NoModifier, "Morning section 1"},
        {playlist, Qt::Key_F9, "", Qt::NoModifier, "Evening section 0"},
        {selected, Qt::Key_Escape, "\x1b", Qt::NoModifier, "Evening section 0 black"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.live);
        ASSERT_NE(step.widget, nullptr);
        press(step.widget, step.key, QString::fromUtf8(step.text), step.modifiers);
        EXPECT_EQ(live(app), step.live);
    }
}

} // namespace

namespace {

// Space after F9 steps what F9 took live, wherever the focus is: in the song view whose filter
// holds a search too. A blank typed into a search stays the search's: after a character of it,
// and in a filter that holds text. In the views without a search, Space steps as everywhere.
TEST_F(LiveKeysTest, SpaceStepsAfterALiveKeyAndIsABlankOfASearchBeingTyped)
{
    Presenter& app = startWithLiveText();
    auto* songs = dynamic_cast<SongSelectionView*>(app.selectionPane()->view(0));
    ASSERT_NE(songs, nullptr);
    QWidget* images = dynamic_cast<QWidget*>(app.selectionPane()->view(1));
    ASSERT_NE(images, nullptr);
    struct Step {
        QWidget* widget;
        int key;
        const char* text;
        const char* live;
        const char* filter;
    };
    const Step steps[] = {
        {songs, Qt::Key_G, "g", "Morning section 0", "g"},
        {songs, Qt::Key_Space, " ", "Morning section 0", "g "},
        {songs, Qt::Key_R, "r", "Morning section 0", "g r"},
        {songs, Qt::Key_F9, "", "Evening section 0", "g r"},
        {songs, Qt::Key_Space, " ", "Evening section 1", "g r"},
        {songs, Qt::Key_Space, " ", "Evening section 2", "g r"},
        {songs, Qt::Key_A, "a", "Evening section 2", "g ra"},
        {songs, Qt::Key_Space, " ", "Evening section 2", "g ra "},
        {images, Qt::Key_Space, " ", "Evening section 0", "g ra "},
        {songs, Qt::Key_Escape, "\x1b", "Evening section 0", ""},
        {songs, Qt::Key_Space, " ", "Evening section 1", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.live) + ", filter \"" + step.filter + "\"");
        press(step.widget, step.key, QString::fromUtf8(step.text));
        EXPECT_EQ(live(app), step.live);
        EXPECT_EQ(songs->list().filter().toUtf8(), step.filter);
    }
}

} // namespace
