// Qt input events as window messages: buttons, moves with their cursor message, the wheel in
// client coordinates, keys with their characters, and tracked leaves.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <desktop/testing/qtapptest.h>

#include "../internal/inputmessages.h"
#include "recordingwnd.h"

namespace {

using namespace pk;

// Builds Qt events by hand, passes them to inputMessages and compares the whole list of messages
// that comes back. No widget takes part and nothing is dispatched. The comparison covers order as
// well as content, because one event may give two messages: the cursor message before the move,
// the key before its character. The second argument says whether a leave is being tracked, and it
// decides whether a leave event is reported.
class InputMessages : public desktop::testing::QtAppTest {};

QMouseEvent mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                  QPointF local, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The global point lies (500, 400) away from the local one, so a conversion that took the
    // wrong point would fail the comparison.
    return QMouseEvent(type, local, local + QPointF(500, 400), button, buttons, modifiers);
}

TEST_F(InputMessages, ButtonsBecomeDownUpAndDoubleClick)
{
    struct Case {
        QEvent::Type type;
        Qt::MouseButton button;
        // The buttons still down after the event, as Qt reports them. A release therefore no
        // longer includes its own button and gives flags of 0, while a right press with the left
        // button held gives both flags.
        Qt::MouseButtons held;
        UINT message;
        UINT flags;
    };
    const Case cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, WM_LBUTTONDOWN, MK_LBUTTON},
        {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, WM_LBUTTONUP, 0},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, WM_LBUTTONDBLCLK, MK_LBUTTON},
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton | Qt::LeftButton, WM_RBUTTONDOWN,
         MK_RBUTTON | MK_LBUTTON},
        {QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, WM_RBUTTONDBLCLK, MK_RBUTTON},
        {QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, WM_MBUTTONDOWN, MK_MBUTTON},
        {QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, WM_MBUTTONUP, 0},
    };
    for (const Case& c : cases) {
        const QMouseEvent event = mouse(c.type, c.button, c.held, QPointF(10, 20));
        EXPECT_EQ(inputMessages(event, false),
                  std::vector<Message>{mouseMessage(c.message, c.flags, CPoint(10, 20))})
            << std::hex << c.message;
    }
    // Buttons the routing has no message for give nothing.
    const QMouseEvent back = mouse(QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton, QPointF(1, 1));
    EXPECT_TRUE(inputMessages(back, false).empty());
}

TEST_F(InputMessages, EveryMoveSetsTheCursorFirst)
{
    // In a move Qt names no single button; the held ones come from the button set and become
    // MK_LBUTTON. The x of -3, a point left of the window, has to keep its sign in the packed
    // coordinates.
    const QMouseEvent move = mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(-3, 7),
                                   Qt::ShiftModifier);
    const std::vector<Message> expected = {setCursorMessage(HTCLIENT, WM_MOUSEMOVE),
                                           mouseMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, CPoint(-3, 7))};
    EXPECT_EQ(inputMessages(move, false), expected);
}

TEST_F(InputMessages, WheelPointsAreClientCoordinates)
{
    // The local point (15, 25) and the global point (915, 625) differ, so the expected message
    // shows that the local one is used, unlike the screen coordinates Windows puts in a wheel
    // message.
    const QWheelEvent wheel(QPointF(15, 25), QPointF(915, 625), QPoint(), QPoint(0, -240),
                            Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    EXPECT_EQ(inputMessages(wheel, false),
              std::vector<Message>{wheelMessage(MK_CONTROL, -240, CPoint(15, 25))});
    const QWheelEvent sideways(QPointF(15, 25), QPointF(915, 625), QPoint(), QPoint(120, 0),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The vertical delta is zero here, and a purely horizontal turn gives no message.
    EXPECT_TRUE(inputMessages(sideways, false).empty());
}

TEST_F(InputMessages, KeysGiveVirtualKeysThenCharacters)
{
    // The key code is the capital 'A' whatever the shift state, while the character message
    // carries the text as typed, a small 'a'.
    const QKeyEvent pressA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(inputMessages(pressA, false),
              (std::vector<Message>{keyMessage(true, 'A', 1, 0), charMessage('a', 1)}));

    const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    EXPECT_EQ(inputMessages(repeat, false),
              (std::vector<Message>{keyMessage(true, VK_RETURN, 1, KF_REPEAT), charMessage(13, 1)}));

    const QKeyEvent releaseA(QEvent::KeyRelease, Qt::Key_A, Qt::AltModifier, QStringLiteral("a"));
    // A release gives no character message, although the event carries text. Its flags mark the
    // key as previously down and now going up, plus the Alt key that was held.
    EXPECT_EQ(inputMessages(releaseA, false),
              std::vector<Message>{keyMessage(false, 'A', 1, KF_ALTDOWN | KF_REPEAT | KF_UP)});

    // Delete types no character; keypad digits have their own codes.
    const QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    // Qt supplies the text 0x7F for Delete, so the character has to be dropped explicitly rather
    // than by finding the text empty.
    EXPECT_EQ(inputMessages(del, false), std::vector<Message>{keyMessage(true, VK_DELETE, 1, 0)});
    const QKeyEvent pad(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7"));
    // The keypad modifier selects the numpad code; the character is the same '7' that the main row
    // types.
    EXPECT_EQ(inputMessages(pad, false),
              (std::vector<Message>{keyMessage(true, VK_NUMPAD0 + 7, 1, 0), charMessage('7', 1)}));
}

TEST_F(InputMessages, LeaveIsReportedOnlyWhileTracked)
{
    const QEvent leave(QEvent::Leave);
    EXPECT_TRUE(inputMessages(leave, false).empty());
    EXPECT_EQ(inputMessages(leave, true), (std::vector<Message>{Message{WM_MOUSELEAVE, 0, 0}}));
    const QEvent other(QEvent::Enter);
    // Tracking affects leaves alone: an enter event gives nothing even with the flag set.
    EXPECT_TRUE(inputMessages(other, true).empty());
}

} // namespace
