// Text buttons: the default look table, sizes from the caption, refused states, deriving state
// looks, and pixel probes of a normal and a pressed button.
#include <QWidget>

#include <gtest/gtest.h>

#include <desktop/testing/qtapptest.h>

#include <Panekit/pktextbutton.h>

#include "../internal/textmeasure.h"
#include "paintprobe.h"

namespace {

using pktest::Canvas;
using pktest::countNear;
using pktest::qcolor;

// The tests read looks back through getStyle, compare sizes with measured captions and probe drawn
// pixels. A button holds eight looks, indexed by state: 0 is disabled, 1 to 3 are normal, mouse
// over and pressed, and 5 to 7 are the same three when selected. The component form is drawn into
// a Canvas, the window form is created in a host widget and grabbed. Probes sit at half height
// near the left edge, where border and fill can be told apart without meeting the caption.
class TextButton : public desktop::testing::QtAppTest {};

const GFont kFont(vell::VLString("Arial"), 8, 0, 0);

// getStyle writes nothing for a state outside the table, so such a call would return a default
// style here.
PKTextButtonStyle style(int state, const PKTextButton& button)
{
    PKTextButtonStyle out;
    button.getStyle(state, out);
    return out;
}

TEST_F(TextButton, DefaultLookTable)
{
    PKTextButton button(1, vell::VLString("Go"), kFont, 0, 0, nullptr);
    struct Row {
        DWORD border;
        int width;
        DWORD fill;
        DWORD text;
        int radius;
    };
    // The row index is the state. Rows 5 to 7 repeat rows 1 to 3, so by default a selected button
    // looks like an unselected one; row 4 alone has a thin black border and square corners.
    const Row rows[] = {
        {0x969696, 2, 0xC8C8C8, 0xDCDCDC, 2}, {0x969696, 2, 0xF0F0F0, 0x000000, 2},
        {0x969696, 2, 0xFFFFFF, 0x1414FF, 2}, {0x323232, 3, 0x80FFFF, 0x1414FF, 2},
        {0x000000, 1, 0xC8C8C8, 0x000000, 0}, {0x969696, 2, 0xF0F0F0, 0x000000, 2},
        {0x969696, 2, 0xFFFFFF, 0x1414FF, 2}, {0x323232, 3, 0x80FFFF, 0x1414FF, 2},
    };
    for (int state = 0; state < 8; ++state) {
        const PKTextButtonStyle s = style(state, button);
        const Row& row = rows[state];
        EXPECT_EQ(s.borderColor, row.border) << state;
        EXPECT_EQ(s.borderWidth, row.width) << state;
        EXPECT_EQ(s.fillColor, row.fill) << state;
        EXPECT_EQ(s.textColor, row.text) << state;
        EXPECT_EQ(s.cornerRadius, row.radius) << state;
        EXPECT_DOUBLE_EQ(s.font.size(), state == 4 ? 10.0 : 8.0) << state << ": state 4 keeps the default font";
    }
}

TEST_F(TextButton, SizeTable)
{
    const vell::VLString caption("Worship");
    // The largest font of the table is state 4's Arial 10 pt; the largest border is 3.
    const CSize big = pk::measureText(PKTextButtonStyle().font, caption);
    struct Case {
        const char* name;
        vell::VLString text;
        int width, height;
        CSize expected;
    };
    // A width or height of 0 means that it is taken from the caption, separately for each. The 16
    // is twice the padding of 5 plus the largest border of 3, so the size does not change when the
    // state does.
    const Case cases[] = {
        {"empty caption", vell::VLString(), 0, 0, CSize(16, 16)},
        {"from the caption", caption, 0, 0, CSize(big.cx + 16, big.cy + 16)},
        {"fixed width", caption, 70, 0, CSize(70, big.cy + 16)},
        {"fixed height", caption, 0, 30, CSize(big.cx + 16, 30)},
        {"fixed size", caption, 70, 30, CSize(70, 30)},
    };
    for (const Case& c : cases) {
        PKTextButton button(1, c.text, kFont, c.width, c.height, nullptr);
        EXPECT_EQ(button.size(), c.expected) << c.name;
        EXPECT_EQ(button.getMinSize(), c.expected) << c.name;
    }

    PKTextButton button(1, caption, kFont, 0, 0, nullptr);
    // The first two values add to the width, 1 + 2 = 3, and the last two to the height, 3 + 4 = 7.
    // The 6 is the largest border on both sides.
    button.setPadding(GPadding(1, 2, 3, 4));
    EXPECT_EQ(button.size(), CSize(big.cx + 3 + 6, big.cy + 7 + 6));
    // Changing the caption measures again at once; an empty one leaves only padding and borders.
    button.setText(vell::VLString());
    EXPECT_EQ(button.size(), CSize(3 + 6, 7 + 6));

    PKTextButtonWnd window(1, caption, kFont, 0, 0);
    // The window form measures with the font it was given, not with the largest of the table, and
    // its 12 is twice the padding of 5 plus 2.
    const CSize small = pk::measureText(kFont, caption);
    EXPECT_EQ(window.size(), CSize(small.cx + 12, small.cy + 12)) << "the window form adds 2, not the borders";
    EXPECT_EQ(window.getMinSize(), window.size());
    PKTextButtonWnd fixed(1, caption, kFont, 80, 42);
    EXPECT_EQ(fixed.size(), CSize(80, 42));
}

TEST_F(TextButton, StatesOutsideTheEightAreIgnored)
{
    PKTextButton button(1, vell::VLString("Go"), kFont, 0, 0, nullptr);
    PKTextButtonStyle odd;
    odd.fillColor = 0x010203;
    const CSize before = button.size();
    // These are the nearest indexes on either side of the valid range 0 to 7.
    for (int state : {-1, 8}) {
        button.setStyle(state, odd);
        PKTextButtonStyle out = odd;
        button.getStyle(state, out);
        EXPECT_EQ(out.fillColor, 0x010203u) << "out is left alone";
    }
    // An accepted style could have changed the largest font or border, and with them the size.
    EXPECT_EQ(button.size(), before);
    PKTextButtonWnd window(1, vell::VLString("Go"), kFont, 0, 0);
    window.setStyle(9, odd);
    PKTextButtonStyle out;
    window.getStyle(9, out);
    EXPECT_EQ(out.fillColor, PKTextButtonStyle().fillColor);
}

TEST_F(TextButton, DerivesStateLooks)
{
    PKTextButtonStyle base;
    base.textColor = 0x0000C8;
    base.fillColor = 0x64C864;
    base.borderColor = CLR_NONE;
    base.borderWidth = 2;
    base.cornerRadius = 5;

    PKTextButton button(1, vell::VLString("Go"), kFont, 0, 0, nullptr);
    // Taken before the change, to show that setting the unselected looks does not reach the
    // selected ones.
    const PKTextButtonStyle selectedBefore = style(6, button);
    button.setAllUnselectedStyles(base, false);
    // The fill has red 100, green 200 and blue 100, so the grey is 118 + 30 + 11 = 159, or 0x9F in
    // each channel.
    EXPECT_EQ(style(0, button).fillColor, 0x9F9F9Fu) << "the grey of the fill (0.59 G + 0.30 R + 0.11 B)";
    EXPECT_EQ(style(0, button).borderColor, CLR_NONE) << "no border stays no border";
    EXPECT_EQ(style(2, button).fillColor, base.fillColor) << "without shading";
    EXPECT_EQ(style(3, button).textColor, base.textColor);
    EXPECT_EQ(style(6, button).fillColor, selectedBefore.fillColor) << "the selected looks are kept";

    button.setAllStyles(base, true);
    EXPECT_EQ(style(1, button).fillColor, base.fillColor);
    // Each channel is scaled on its own: 100 becomes 110 (0x6E) and 200 becomes 220 (0xDC).
    // Pressed gives 90 (0x5A) and 180 (0xB4).
    EXPECT_EQ(style(6, button).fillColor, 0x6EDC6Eu) << "mouse over: shaded by 1.1";
    EXPECT_EQ(style(7, button).fillColor, 0x5AB45Au) << "pressed: shaded by 0.9";
    EXPECT_EQ(style(7, button).borderWidth, 2);
    EXPECT_EQ(style(4, button).cornerRadius, 5);

    PKTextButtonStyle other = base;
    other.fillColor = 0x000080;
    // Only the selected looks take the new fill; state 1 keeps the one set for all states before.
    button.setAllSelectedStyles(other, true);
    EXPECT_EQ(style(5, button).fillColor, 0x000080u);
    EXPECT_EQ(style(1, button).fillColor, base.fillColor);
}

/* A button drawn at (0, 0) in a canvas of its size. */
QImage drawn(PKTextButton& button)
{
    // The canvas is exactly as large as the button, so the button must be positioned at (0, 0)
    // before this is called. The copy gives the caller an image that does not depend on the
    // canvas, which ends with this function.
    Canvas canvas(button.size().cx, button.size().cy);
    button.onDraw(*canvas.xdc);
    return canvas.finish().copy();
}

TEST_F(TextButton, PressedAndNormalLooks)
{
    PKTextButton button(1, vell::VLString("GO"), GFont(vell::VLString("Arial"), 14, 0, 0), 100, 40, nullptr);
    button.setPositionAndSize(0, 0, 100, 40, false);

    const QImage normal = drawn(button);
    EXPECT_EQ(normal.pixelColor(1, 20), qcolor(0x969696)) << "the normal border";
    EXPECT_EQ(normal.pixelColor(4, 20), qcolor(0xF0F0F0)) << "the normal fill";
    EXPECT_EQ(countNear(normal, qcolor(0x1414FF)), 0);
    EXPECT_GT(countNear(normal, QColor(Qt::black), 60), 20) << "black caption";

    // The pointer enters before the button goes down, which brings the component to the pressed
    // look, state 3.
    button.onMouseEnter();
    button.onLeftMouseButton(1, CPoint(50, 20));
    const QImage pressed = drawn(button);
    EXPECT_EQ(pressed.pixelColor(1, 20), qcolor(0x323232)) << "the pressed border";
    // The normal border covers columns 0 and 1 only, so column 2 tells the pressed border's extra
    // pixel from the fill.
    EXPECT_EQ(pressed.pixelColor(2, 20), qcolor(0x323232)) << "three pixels wide";
    EXPECT_EQ(pressed.pixelColor(4, 20), qcolor(0x80FFFF)) << "light yellow fill";
    EXPECT_GT(countNear(pressed, qcolor(0x1414FF), 60), 20) << "red caption";

    button.select(true, false);
    // Neither a release nor a leave is sent first, so the disabled look has to win over the
    // pressed one as well.
    button.disable(true, false);
    EXPECT_EQ(drawn(button).pixelColor(4, 20), qcolor(0xC8C8C8)) << "disabled and selected: state 0";
}

TEST_F(TextButton, ComponentCaptionShrinksToFit)
{
    const vell::VLString caption("A caption far too long for its box");
    PKTextButton button(1, caption, GFont(vell::VLString("Arial"), 20, 0, 0), 120, 40, nullptr);
    button.setPositionAndSize(0, 0, 120, 40, false);
    const QImage image = drawn(button);
    // The caption's room is 120 - 2 x (5 + 2) wide; a shrunk caption leaves the padding clear.
    for (int y = 8; y < 32; ++y) {
        // The border takes columns 0 and 1 and the padding 2 to 6, which leaves the caption 7 to
        // 112. Columns 5 and 114 lie in the padding on either side, so any text there has run
        // over.
        EXPECT_EQ(image.pixelColor(5, y), qcolor(0xF0F0F0)) << y;
        EXPECT_EQ(image.pixelColor(114, y), qcolor(0xF0F0F0)) << y;
    }
    // Without this check a button that drew no caption at all would pass the loop above.
    EXPECT_GT(countNear(image, QColor(Qt::black), 60), 20);
}

TEST_F(TextButton, WindowButtonDrawsItsState)
{
    QWidget host;
    host.resize(200, 100);
    PKTextButtonWnd button(1, vell::VLString("GO"), kFont, 80, 30);
    ASSERT_TRUE(button.createAt(0, 0, &host));
    QImage image = button.widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(4, 15), qcolor(0xF0F0F0));
    // The window form shows its pressed look from the button press alone, without the mouse
    // entering first.
    button.onLeftMouseButton(1, CPoint(5, 5));
    image = button.widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(4, 15), qcolor(0x80FFFF));
    EXPECT_EQ(image.pixelColor(1, 15), qcolor(0x323232));
}

} // namespace
