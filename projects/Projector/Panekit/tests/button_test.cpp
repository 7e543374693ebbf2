// Mouse sequences on every kind of button: which ones make a command, and the flags they
// leave, for component buttons (plain, text and image) and window buttons (plain and text).
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QWidget>

#include <desktop/testing/qtapptest.h>

#include <Panekit/pkbutton.h>
#include <Panekit/pkimagebutton.h>
#include <Panekit/pkrouting.h>
#include <Panekit/pktextbutton.h>

#include "recordingwnd.h"

namespace {

using namespace pk;
using pktest::RecordingWnd;

// The tests play short scripts of mouse steps on a new button, then compare the commands its owner
// or parent recorded and the flags the button is left with. Tables hold the scripts and the kinds
// of button, so a new kind gets the full set by adding one entry.
class Buttons : public desktop::testing::QtAppTest {};

constexpr UINT kId = 42;

/* One sequence: words "enter", "move", "press", "release", "dblclick", "leave", and
 * "outside" (a release away from the button). */
struct Sequence {
    // Steps are separated by blanks and are read by words() and then played one at a time.
    const char* steps;
    bool disabled;
    // The number of onCommand calls expected over the whole sequence, not per step.
    int commands;
    bool pressedAfter;
    bool overAfter;
};

// Splits at any run of white space. An empty string gives an empty list, so nothing is played.
std::vector<std::string> words(const char* steps)
{
    std::istringstream in(steps);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

using ComponentFactory = std::function<std::unique_ptr<PKButton>(PKBaseWnd* owner)>;

struct ComponentKind {
    const char* name;
    // Takes the owner, which may be null. A function is stored instead of a button because each
    // sequence needs a fresh one with no flags left over.
    ComponentFactory make;
};

const ComponentKind kComponentKinds[] = {
    {"PKButton", [](PKBaseWnd* owner) { return std::make_unique<PKButton>(kId, owner); }},
    {"PKTextButton",
     [](PKBaseWnd* owner) {
         return std::make_unique<PKTextButton>(kId, vell::VLString("Go"), GFont(vell::VLString("Arial"), 8, 0, 0),
                                               0, 0, owner);
     }},
    {"PKImageButton", [](PKBaseWnd* owner) { return std::make_unique<PKImageButton>(kId, owner); }},
};

/* As a component window hands them on: enter before the first move over the button. */
void play(PKButton& button, const char* steps)
{
    // The hooks are called directly with the same point. A component is told that the mouse has
    // gone by onMouseLeave, so "outside" here acts exactly as "release". A word not listed does
    // nothing.
    for (const std::string& word : words(steps)) {
        if (word == "enter")
            button.onMouseEnter();
        else if (word == "move")
            button.onMouseMove(0, CPoint(5, 5));
        else if (word == "press")
            button.onLeftMouseButton(1, CPoint(5, 5));
        else if (word == "release" || word == "outside")
            button.onLeftMouseButton(0, CPoint(5, 5));
        else if (word == "dblclick")
            button.onLeftMouseButton(2, CPoint(5, 5));
        else if (word == "leave")
            button.onMouseLeave();
    }
}

TEST_F(Buttons, ComponentButtonSequences)
{
    // A command needs a press and a release with no leave in between. A leave drops the press, and
    // coming back does not restore it, so the third sequence sends nothing. A double click counts
    // as a second press: press and release give one command, dblclick and release the second. A
    // disabled button still keeps its pressed and over flags, but its release sends nothing.
    const Sequence sequences[] = {
        {"enter move press release", false, 1, false, true},
        {"enter press leave release", false, 0, false, false},
        {"enter press leave enter release", false, 0, false, true},
        {"enter release", false, 0, false, true},
        {"enter press release dblclick release", false, 2, false, true},
        {"enter press", false, 0, true, true},
        {"enter press release", true, 0, false, true},
        {"enter press", true, 0, true, true},
    };
    for (const ComponentKind& kind : kComponentKinds) {
        for (const Sequence& s : sequences) {
            // A new owner for each sequence starts the count at zero. It has no window, so the
            // command reaches it as an object. It is declared before the button and therefore
            // outlives it.
            RecordingWnd owner;
            std::unique_ptr<PKButton> button = kind.make(&owner);
            button->disable(s.disabled, false);
            play(*button, s.steps);
            EXPECT_EQ(int(owner.calls("onCommand").size()), s.commands) << kind.name << ": " << s.steps;
            // EXPECT does not stop the test, and front() on an empty list is undefined, so it is
            // read only where commands are expected.
            if (s.commands > 0) {
                EXPECT_EQ(owner.calls("onCommand").front(), "onCommand(42)");
            }
            EXPECT_EQ(button->isPressed(), s.pressedAfter) << kind.name << ": " << s.steps;
            EXPECT_EQ(button->isMouseOver(), s.overAfter) << kind.name << ": " << s.steps;
        }
        std::unique_ptr<PKButton> orphan = kind.make(nullptr);
        play(*orphan, "enter press release");
        EXPECT_FALSE(orphan->isPressed()) << kind.name << ": a button without owner sends nothing and goes on";
    }
}

/* The owner's command may delete the button: the button touches nothing after sending. */
class DeletingOwner : public RecordingWnd {
public:
    std::unique_ptr<PKButton> button;
    void onCommand(int id) override
    {
        // Runs inside the button's own mouse hook. The pressed flag must already be cleared here,
        // because after the reset on the next line there is no button left to update.
        EXPECT_FALSE(button->isPressed()) << "the flags are updated before the command";
        button.reset();
        RecordingWnd::onCommand(id);
    }
};

TEST_F(Buttons, OwnerMayDeleteTheButtonOnItsCommand)
{
    DeletingOwner owner;
    owner.button = std::make_unique<PKButton>(kId, &owner);
    // A plain pointer, since the owner empties its unique_ptr while play is running. The release
    // must stay the last step of this script: the button no longer exists after it.
    PKButton* button = owner.button.get();
    play(*button, "enter press release");
    EXPECT_EQ(owner.calls("onCommand").size(), 1u);
    EXPECT_EQ(owner.button, nullptr);
}

using WindowFactory = std::function<std::unique_ptr<PKButtonWnd>()>;

struct WindowKind {
    const char* name;
    // No owner is passed, unlike for the component buttons: a window button finds its receiver
    // through the parent given to createAt.
    WindowFactory make;
};

const WindowKind kWindowKinds[] = {
    {"PKButtonWnd", [] { return std::make_unique<PKButtonWnd>(kId); }},
    {"PKTextButtonWnd",
     [] {
         return std::make_unique<PKTextButtonWnd>(kId, vell::VLString("Go"), GFont(vell::VLString("Arial"), 8, 0, 0),
                                                  0, 0);
     }},
};

void play(PKButtonWnd& button, const char* steps)
{
    // The steps go in as window messages through routeMessage, so the routing to the hooks is
    // tested as well. There is no message for entering, so "enter" is played as a move and the
    // button has to notice the first one itself.
    for (const std::string& word : words(steps)) {
        const CPoint inside(5, 5);
        if (word == "move" || word == "enter")
            routeMessage(button, mouseMessage(WM_MOUSEMOVE, 0, inside));
        else if (word == "press")
            routeMessage(button, mouseMessage(WM_LBUTTONDOWN, 0, inside));
        else if (word == "release")
            routeMessage(button, mouseMessage(WM_LBUTTONUP, 0, inside));
        else if (word == "outside")
            routeMessage(button, mouseMessage(WM_LBUTTONUP, 0, CPoint(500, 5)));
        else if (word == "dblclick")
            routeMessage(button, mouseMessage(WM_LBUTTONDBLCLK, 0, inside));
        else if (word == "leave")
            routeMessage(button, Message{WM_MOUSELEAVE, 0, 0});
    }
}

TEST_F(Buttons, WindowButtonSequences)
{
    // Differs from the component table in "outside": the release arrives at x = 500 with no leave
    // before it, so the button must compare the point with its own area. It sends nothing and
    // drops the press, but the over flag stays set until a leave message comes.
    const Sequence sequences[] = {
        {"move press release", false, 1, false, true},
        {"move press leave release", false, 0, false, false},
        {"move release", false, 0, false, true},
        {"move press outside", false, 0, false, true},
        {"move press release dblclick release", false, 2, false, true},
        {"move press release", true, 0, false, true},
        {"move press", true, 0, true, true},
    };
    for (const WindowKind& kind : kWindowKinds) {
        for (const Sequence& s : sequences) {
            // The order of declaration matters: the button is destroyed first, then its parent
            // window, then the host widget.
            QWidget host;
            host.resize(400, 400);
            RecordingWnd parent;
            parent.setInitialSize(300, 300);
            ASSERT_TRUE(parent.createAt(0, 0, &host));
            std::unique_ptr<PKButtonWnd> button = kind.make();
            // At 80 x 30 the point 5, 5 lies inside the button and 500, 5 lies outside it.
            button->setInitialSize(80, 30);
            ASSERT_TRUE(button->createAt(10, 10, &parent));
            button->disable(s.disabled, true);
            play(*button, s.steps);
            EXPECT_EQ(int(parent.calls("onCommand").size()), s.commands) << kind.name << ": " << s.steps;
            EXPECT_EQ(button->isPressed(), s.pressedAfter) << kind.name << ": " << s.steps;
            EXPECT_EQ(button->isMouseOver(), s.overAfter) << kind.name << ": " << s.steps;
        }
        // Under a plain widget there is no framework window to send to.
        QWidget host;
        std::unique_ptr<PKButtonWnd> button = kind.make();
        ASSERT_TRUE(button->createAt(0, 0, &host));
        // The command has nowhere to go, but the release must still clear the pressed flag as it
        // does with a receiver.
        play(*button, "move press release");
        EXPECT_FALSE(button->isPressed()) << kind.name;
    }
}

TEST_F(Buttons, WindowButtonFlagsChangeOnlyWhenTheyDiffer)
{
    QWidget host;
    PKButtonWnd button(kId);
    EXPECT_TRUE(button.isEnabled());
    button.select(true, true); // no window: nothing to repaint
    EXPECT_TRUE(button.isSelected());
    // The form with two arguments changes the button's own flag, which isEnabled and isDisabled
    // report. It works before a window exists, and the second argument asks for no repaint.
    button.enable(false, false);
    EXPECT_TRUE(button.isDisabled());
    button.disable(false, false);
    EXPECT_TRUE(button.isEnabled());
    ASSERT_TRUE(button.createAt(0, 0, &host));
    // With one argument the call reaches the widget and leaves the button's own flag alone, so the
    // two may differ, as the next checks show.
    button.enable(false);
    EXPECT_FALSE(button.widget()->isEnabled()) << "the one-argument form still switches the window";
    EXPECT_TRUE(button.isEnabled());
}

} // namespace
