// The engine's device measurer with the real fonts: lines of scripts that are shaped read as
// their words drawn one by one do.
#include <gtest/gtest.h>

#include <Stanzaview/songtextmeasurer.h>

#include <Trellis/gfont.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/testing/qtapptest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace {

class SongTextMeasurerTest : public desktop::testing::QtAppTest {};

GFont sans(double points)
{
    GFont font;
    font.name(vell::VLString("Liberation Sans"));
    font.size(points);
    return font;
}

TEST_F(SongTextMeasurerTest, ShapedLinesGiveEachWordItsOwnWidthInReadingOrder)
{
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    CDC dc(&painter);
    XDC xdc(&dc);
    auto measurer = stanzaview::makeDeviceMeasurer(&xdc);
    const GFont font = sans(24);

    struct Case {
        const char* line;
        int wordStart; // of the word checked against its own extent
        int wordLength;
    };
    const Case cases[] = {
        {"sing \u05e9\u05dc\u05d5\u05dd amen", 5, 4},        // a right-to-left word amid Latin
        {"\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643", 5, 4}, // a right-to-left line
        {"\u0421\u043b\u0430\u0432\u0430 \u0411\u043e\u0433\u0443", 6, 4}, // a left-to-right script that is shaped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const vell::VLString text(c.line);
        std::vector<int> widths;
        measurer->prefixWidths(font, text, widths);
        ASSERT_EQ(widths.size(), size_t(text.length()) + 1);
        EXPECT_EQ(widths.front(), 0);
        for (size_t n = 1; n < widths.size(); ++n)
            EXPECT_GE(widths[n], widths[n - 1]) << "at " << n;
        const int word = widths[size_t(c.wordStart + c.wordLength)] - widths[size_t(c.wordStart)];
        const int alone = measurer->extent(font, text.mid(c.wordStart, c.wordLength)).cx;
        EXPECT_GT(alone, 0);
        EXPECT_LE(std::abs(word - alone), 1);
    }
}

} // namespace
