// The layout engine rendered offscreen with the real fonts, checked by sampled pixels: the
// highlighted block's background, chords over their words and a section's repeat bracket.
#include <gtest/gtest.h>

#include <Stanzaview/songdisplay.h>

#include <Cantica/ui/songfonts.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/testing/qtapptest.h>

#include <QImage>
#include <QPainter>

#include "songfixtures.h"

namespace {

using cantica::SongDisplayProfile;
using stanzaview::SongDisplay;

class SongDisplayRender : public desktop::testing::QtAppTest {};

/* Pixels of the rectangle within tolerance of colour. */
int countNear(const QImage& image, const CRect& rect, QColor color, int tolerance = 30)
{
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance &&
                std::abs(c.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

bool darkNear(const QImage& image, int x, int y)
{
    for (int dx = -1; dx <= 1; ++dx) {
        if (qGray(image.pixel(x + dx, y)) < 100)
            return true;
    }
    return false;
}

TEST_F(SongDisplayRender, DrawsTheHighlightChordsAndRepeatBracketWhereTheLayoutPutThem)
{
    cantica::Song song;
    auto verse = std::make_unique<cantica::SongSection>(cantica::kSectionVerse);
    verse->addLine(fixtures::makeLine("Amazing grace", {{"G", 0}, {"C", 8}}));
    song.addSection(std::move(verse));
    auto chorus = fixtures::makeSection(cantica::kSectionChorus, "C1", {"How sweet the sound", "That saved a wretch"});
    chorus->repeat(2);
    song.addSection(std::move(chorus));

    cantica::SongDisplayProfile profile = fixtures::makeProfile(SongDisplayProfile::kShowChords, 20, 20);
    cantica::SongDisplaySettings settings;
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CDC dc(&painter);
    XDC xdc(&dc);
    SongDisplay display;
    display.build(&song, -1);
    display.layout(&profile, &settings, xdc, CRect(0, 0, 600, 400));
    display.highlightBlock(1, 0x64FFFF, 30, 0);
    display.render(xdc);
    painter.end();

    const stanzaview::SongDisplayBlock& verseBlock = *display.getBlock(0);
    const stanzaview::SongDisplayBlock& chorusBlock = *display.getBlock(1);
    const CRect highlighted = chorusBlock.rect();
    ASSERT_FALSE(highlighted.IsRectEmpty());
    // 0x64FFFF is red 255, green 255, blue 100; text covers only part of the block.
    const QColor yellow(255, 255, 100);
    EXPECT_GT(countNear(image, highlighted, yellow), highlighted.Width() * highlighted.Height() / 2);
    EXPECT_EQ(countNear(image, verseBlock.rect(), yellow), 0);
    EXPECT_EQ(countNear(image, CRect(0, highlighted.bottom + 2, 600, 400), yellow), 0);

    // The chord row of the verse's line holds ink; so does its text row.
    const stanzaview::SongDisplayLine& line = *verseBlock.getLine(0);
    ASSERT_GT(line.chordRowHeight(), 0);
    const CRect chordRow(line.rect().left, line.rect().top, line.rect().left + line.words()[0].chords[0].width,
                         line.rect().top + line.chordRowHeight());
    EXPECT_GT(countNear(image, chordRow, Qt::black, 100), 0);
    const CRect lastChordRow(line.rect().left + line.words()[1].x, line.rect().top, line.rect().right,
                             line.rect().top + line.chordRowHeight());
    EXPECT_GT(countNear(image, lastChordRow, Qt::black, 100), 0);

    // The bracket: one space right of the widest line, the width of "]" across, down the lines.
    auto measurer = stanzaview::makeDeviceMeasurer(&xdc);
    const GFont font = profile.getFontForSectionType(cantica::kSectionChorus, display.scale());
    const int space = measurer->extent(font, vell::VLString(" ")).cx;
    const int bracket = measurer->extent(font, vell::VLString("]")).cx;
    const int x = highlighted.left + chorusBlock.size().cx - chorusBlock.repeatMargin() - chorusBlock.indent() + space;
    const int top = chorusBlock.getLine(0)->rect().top;
    const int bottom = chorusBlock.getLine(1)->rect().bottom;
    EXPECT_TRUE(darkNear(image, x + bracket, (top + bottom) / 2));
    EXPECT_TRUE(darkNear(image, x + bracket / 2, top) || darkNear(image, x + bracket / 2, top + 1));
    // Left of the bracket, between the lines' text and the mark, only the highlight.
    EXPECT_FALSE(darkNear(image, x - space / 2, (top + bottom) / 2));
}

} // namespace
