// Translation of Qt keys into the virtual-key codes the key hooks receive.
#include <gtest/gtest.h>

#include <Qt>

#include <desktop/wintypes.h>

namespace {

// Checks plain value conversions that need neither a window nor an application: Qt keys to virtual
// keys, rectangle arithmetic and colour packing. Each KeyCase is a row of the key table, which one
// loop feeds to virtualKeyFromQtKey; the geometry and colour tests stand alone and share no state
// with it.
struct KeyCase {
    int qtKey;
    bool keypad;
    UINT expected;
};

TEST(KeyCodes, TranslatesQtKeysToVirtualKeys)
{
    // The keypad flag decides between codes for the same Qt key: Key_Plus gives VK_OEM_PLUS
    // without it and VK_ADD with it. An expected 0 means that the key has no virtual key.
    const KeyCase cases[] = {
        {Qt::Key_A, false, 'A'},
        {Qt::Key_Z, false, 'Z'},
        {Qt::Key_0, false, '0'},
        {Qt::Key_9, false, '9'},
        {Qt::Key_Exclam, false, '1'}, // shifted digit keeps its key
        {Qt::Key_F1, false, VK_F1},
        {Qt::Key_F12, false, 0x7B},
        {Qt::Key_F24, false, VK_F24},
        {Qt::Key_Return, false, VK_RETURN},
        {Qt::Key_Enter, false, VK_RETURN},
        {Qt::Key_Escape, false, VK_ESCAPE},
        {Qt::Key_Space, false, VK_SPACE},
        {Qt::Key_Backspace, false, VK_BACK},
        {Qt::Key_Tab, false, VK_TAB},
        {Qt::Key_Backtab, false, VK_TAB},
        {Qt::Key_PageUp, false, VK_PRIOR},
        {Qt::Key_PageDown, false, VK_NEXT},
        {Qt::Key_Home, false, VK_HOME},
        {Qt::Key_End, false, VK_END},
        {Qt::Key_Left, false, VK_LEFT},
        {Qt::Key_Up, false, VK_UP},
        {Qt::Key_Right, false, VK_RIGHT},
        {Qt::Key_Down, false, VK_DOWN},
        {Qt::Key_Insert, false, VK_INSERT},
        {Qt::Key_Delete, false, VK_DELETE},
        {Qt::Key_Shift, false, VK_SHIFT},
        {Qt::Key_Control, false, VK_CONTROL},
        {Qt::Key_Alt, false, VK_MENU},
        {Qt::Key_Minus, false, VK_OEM_MINUS},
        {Qt::Key_Plus, false, VK_OEM_PLUS},
        {Qt::Key_Comma, false, VK_OEM_COMMA},
        {Qt::Key_Period, false, VK_OEM_PERIOD},
        {Qt::Key_5, true, VK_NUMPAD0 + 5},
        {Qt::Key_Plus, true, VK_ADD},
        {Qt::Key_Minus, true, VK_SUBTRACT},
        {Qt::Key_Asterisk, true, VK_MULTIPLY},
        {Qt::Key_Slash, true, VK_DIVIDE},
        {Qt::Key_Period, true, VK_DECIMAL},
        {Qt::Key_Left, true, VK_LEFT}, // keypad arrows are plain arrows
        {Qt::Key_unknown, false, 0},
        {Qt::Key_Launch0, false, 0},
    };
    for (const KeyCase& c : cases) {
        // A failed row does not stop the loop, so the message names the key and the flag to tell
        // which row it was.
        EXPECT_EQ(desktop::virtualKeyFromQtKey(c.qtKey, c.keypad), c.expected)
            << "Qt key 0x" << std::hex << c.qtKey << " keypad " << c.keypad;
    }
}

TEST(Geometry, RectsExcludeRightAndBottom)
{
    // Arguments are left, top, right, bottom: the width is 30 - 10 = 20 and the height 50 - 20 =
    // 30.
    const CRect r(10, 20, 30, 50);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 30);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 50)));
    // QRect takes a position and a size, so the edges 30 and 50 become 20 and 30; the next line
    // checks that converting back restores them.
    EXPECT_EQ(r.toQRect(), QRect(10, 20, 20, 30));
    EXPECT_EQ(CRect(r.toQRect()), r);

    CRect common;
    EXPECT_FALSE(common.IntersectRect(r, CRect(30, 20, 40, 50))); // touching edges do not meet
    EXPECT_TRUE(common.IsRectNull());
    // The overlap takes the larger left and top, 25 and 20, and the smaller right and bottom, 30
    // and 25.
    EXPECT_TRUE(common.IntersectRect(r, CRect(25, 0, 40, 25)));
    EXPECT_EQ(common, CRect(25, 20, 30, 25));
}

// RGB(1, 2, 3) is 1 + (2 << 8) + (3 << 16) = 0x030201. Qt's QRgb has red and blue the other way
// round, so colours must pass through toQColor and fromQColor rather than be copied as numbers.
TEST(Colors, ValuesKeepRedInTheLowByte)
{
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetRValue(0x030201u), 1);
    EXPECT_EQ(GetGValue(0x030201u), 2);
    EXPECT_EQ(GetBValue(0x030201u), 3);
    EXPECT_EQ(toQColor(RGB(10, 20, 30)), QColor(10, 20, 30));
    // CLR_NONE stands for no colour and must become a fully transparent one, not an opaque colour
    // made from its bits.
    EXPECT_EQ(toQColor(CLR_NONE).alpha(), 0);
    EXPECT_EQ(fromQColor(QColor(10, 20, 30)), RGB(10, 20, 30));
}

} // namespace
