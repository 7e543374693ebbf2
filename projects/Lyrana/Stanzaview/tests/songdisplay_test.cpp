// The layout engine: grouping into blocks, the fitting loop (columns, shrinking, pages),
// finding blocks and the fading highlight.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "laidoutsong.h"

namespace {

using cantica::SongDisplayProfile;
using stanzaview::SongDisplay;

std::vector<const cantica::SongSection*> sectionsOf(const SongDisplay& display, int block)
{
    return display.getBlock(block)->sections();
}

/* V1 + C1 (kept with V1), V2 + C2 (kept), B1. */
cantica::Song makeGroupedSong()
{
    cantica::Song song;
    song.addSection(fixtures::makeSection(cantica::kSectionVerse, "V1", {"one"}));
    song.addSection(fixtures::makeSection(cantica::kSectionChorus, "C1", {"two"}, true));
    song.addSection(fixtures::makeSection(cantica::kSectionVerse, "V2", {"three"}));
    song.addSection(fixtures::makeSection(cantica::kSectionChorus, "C2", {"four"}, true));
    song.addSection(fixtures::makeSection(cantica::kSectionBridge, "B1", {"five", "six"}));
    return song;
}

TEST(SongDisplay, GroupsSectionsThatKeepWithThePreviousOne)
{
    const cantica::Song song = makeGroupedSong();
    SongDisplay all;
    all.build(&song, -1);
    ASSERT_EQ(all.getBlockCount(), 3);
    EXPECT_EQ(sectionsOf(all, 0), (std::vector<const cantica::SongSection*>{song.getSection(0), song.getSection(1)}));
    EXPECT_EQ(sectionsOf(all, 1), (std::vector<const cantica::SongSection*>{song.getSection(2), song.getSection(3)}));
    EXPECT_EQ(sectionsOf(all, 2), (std::vector<const cantica::SongSection*>{song.getSection(4)}));
    EXPECT_EQ(all.getBlock(2)->getLineCount(), 2);

    for (int k = 0; k < 3; ++k) {
        SongDisplay one;
        one.build(&song, k);
        ASSERT_EQ(one.getBlockCount(), 1) << k;
        EXPECT_EQ(sectionsOf(one, 0), sectionsOf(all, k)) << k;
        EXPECT_NE(one.getHeader(), nullptr);
    }
    SongDisplay beyond;
    beyond.build(&song, 5);
    EXPECT_EQ(beyond.getBlockCount(), 0);
    EXPECT_EQ(beyond.findBlockIndexAt(CPoint(20, 20)), -1);
}

TEST(SongDisplay, FindsBlocksByIdWithoutRegardToCaseAndByPoint)
{
    LaidOutSong laid(fixtures::makeProfile(0), makeGroupedSong());
    laid.layout(400, 400);
    const SongDisplay& display = laid.display;

    EXPECT_EQ(display.findBlockIndexById("c1"), 0);
    EXPECT_EQ(display.findBlockIndexById("V2"), 1);
    EXPECT_EQ(display.findBlockIndexById("b1"), 2);
    EXPECT_EQ(display.findBlockIndexById("X9"), -1);

    // Margin 10; blocks of 40, 40 and 40 with gaps of 20.
    EXPECT_EQ(display.getBlock(1)->rect(), CRect(10, 70, 60, 110));
    EXPECT_EQ(display.findBlockIndexAt(CPoint(15, 75)), 1);
    EXPECT_EQ(display.findBlockAt(CPoint(15, 135)), display.getBlock(2));
    EXPECT_EQ(display.findBlockIndexAt(CPoint(15, 115)), -1); // the gap
    EXPECT_EQ(display.size(), CSize(400, 400));
}

TEST(SongDisplay, FitsByColumnsShrinkingAndPages)
{
    // Six blocks of two "word word" lines: at size s a character is s wide and a line 2s high,
    // the margin s and the gap between blocks 2s, so one column needs 34s.
    const struct {
        const char* name;
        int flags;
        double size;
        double minimum;
        bool printing;
        int width;
        int height;
        int columns;
        double scale;
        int pages;
        bool overflowing;
    } cases[] = {
        {"fits at once", 0, 10, 5, false, 800, 400, 1, 1.0, 1, false},
        {"adds columns before shrinking", SongDisplayProfile::kMultiColumns, 10, 5, false, 800, 200, 2, 1.0, 1, false},
        {"narrow window: columns do not help, fonts shrink", SongDisplayProfile::kMultiColumns, 10, 5, false, 120, 200, 1,
         0.55, 1, false},
        {"shrinks in half points until it fits", 0, 10, 5, false, 800, 200, 1, 0.55, 1, false},
        // 6 points need 204: the largest half point that fits is 5.5 (advances of 5).
        {"takes the largest half point that fits from far above", 0, 40, 1, false, 800, 200, 1, 5.5 / 40, 1, false},
        {"nothing fits: the minimum", 0, 40, 1, false, 800, 20, 1, 1.0 / 40, 1, true},
        {"a size equal to the minimum never shrinks", 0, 10, 10, false, 800, 200, 1, 1.0, 1, true},
        {"printing several pages accepted", SongDisplayProfile::kSeveralPagesWhenPrinting, 10, 8, true, 800, 200, 1, 1.0,
         2, false},
        {"printing without it shrinks to the minimum", 0, 10, 8, true, 800, 200, 1, 0.8, 2, false},
        {"several pages are no choice on the screen", SongDisplayProfile::kSeveralPagesWhenPrinting, 10, 8, false, 800,
         200, 1, 0.8, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutSong laid(fixtures::makeProfile(c.flags, c.size, c.minimum), fixtures::makeUniformSong(6, 2));
        laid.measurer.printing = c.printing;
        laid.layout(c.width, c.height);
        const SongDisplay& display = laid.display;
        EXPECT_EQ(display.columns(), c.columns);
        EXPECT_DOUBLE_EQ(display.scale(), c.scale);
        EXPECT_EQ(display.getPageCount(), c.pages);
        const bool overflowing = display.contentExtent().bottom > display.workingRect().bottom;
        EXPECT_EQ(overflowing, c.overflowing);
        EXPECT_EQ(display.isPrinting(), c.printing);
    }
}

TEST(SongDisplay, ShrinkingFarMeasuresAtAHandfulOfSizes)
{
    // From 40 points down to 5.5 in half points is 70 sizes; each line is measured once per
    // size tried (twelve lines).
    LaidOutSong laid(fixtures::makeProfile(0, 40, 1), fixtures::makeUniformSong(6, 2));
    laid.layout(800, 200);
    EXPECT_DOUBLE_EQ(laid.display.scale(), 5.5 / 40);
    EXPECT_LE(laid.measurer.prefixCalls, 12 * 10);
}

TEST(SongDisplay, SecondColumnStartsASpacingRightOfTheWidestBlock)
{
    LaidOutSong laid(fixtures::makeProfile(SongDisplayProfile::kMultiColumns), fixtures::makeUniformSong(6, 2));
    laid.layout(800, 200);
    const SongDisplay& display = laid.display;
    ASSERT_EQ(display.columns(), 2);
    EXPECT_EQ(display.columnWidth(), 390);
    // Blocks 0-2 in the first column, 3-5 from x = margin + "word word" + four spaces.
    EXPECT_EQ(display.getBlock(2)->rect(), CRect(10, 130, 100, 170));
    EXPECT_EQ(display.getBlock(3)->rect(), CRect(140, 10, 230, 50));
    EXPECT_EQ(display.contentExtent(), CRect(10, 10, 230, 170));
}

TEST(SongDisplay, PrintedPagesRenderOnlyTheirBlocks)
{
    LaidOutSong laid(fixtures::makeProfile(SongDisplayProfile::kSeveralPagesWhenPrinting),
                     fixtures::makeUniformSong(6, 2));
    laid.measurer.printing = true;
    laid.layout(800, 200);
    SongDisplay& display = laid.display;
    XDC xdc;
    ASSERT_EQ(display.getPageCount(), 2);
    const int pages[] = {1, 1, 1, 2, 2, 2};
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(display.songLayout().blocks[size_t(b)].page, pages[b]) << b;
    // A page starts at the top again.
    EXPECT_EQ(display.getBlock(3)->rect().top, display.getBlock(0)->rect().top);
    display.renderPage(xdc, 2);
    EXPECT_EQ(display.getCurrentPageNo(), 2);
}

// A first block taller than the page stays at the top of the first column and page,
// overflowing: moving it on would leave an empty column or an empty printed page.
TEST(SongDisplay, AnOverTallFirstBlockStaysInTheFirstColumnAndPage)
{
    // Twenty lines of 20 at size 10 (the minimum: no shrinking) in a 160 high working area.
    const std::vector<const char*> tall(20, "word word");
    const struct {
        const char* name;
        int flags;
        bool printing;
    } cases[] = {
        {"columns", SongDisplayProfile::kMultiColumns, false},
        {"printed pages", SongDisplayProfile::kSeveralPagesWhenPrinting, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cantica::Song song;
        song.addSection(fixtures::makeSection(cantica::kSectionVerse, "V1", tall));
        song.addSection(fixtures::makeSection(cantica::kSectionVerse, "V2", {"word word"}));
        LaidOutSong laid(fixtures::makeProfile(c.flags), std::move(song));
        laid.measurer.printing = c.printing;
        laid.layout(800, 200);
        const SongDisplay& display = laid.display;
        ASSERT_EQ(display.getBlockCount(), 2);
        EXPECT_EQ(display.getBlock(0)->rect().TopLeft(), display.workingRect().TopLeft());
        EXPECT_EQ(display.songLayout().blocks[0].page, 1);
        EXPECT_GT(display.contentExtent().bottom, display.workingRect().bottom) << "it overflows";
    }
}

TEST(SongDisplay, VerseSizeZeroStillGivesAFiniteScale)
{
    // A profile file is outside input: a Verse style of size 0 (and a minimum below 0) must
    // neither divide by zero nor shrink for ever.
    cantica::Song song;
    for (const char* id : {"C1", "C2", "C3"})
        song.addSection(fixtures::makeSection(cantica::kSectionChorus, id, {"word word", "word word"}));
    cantica::SongDisplayProfile profile = fixtures::makeProfile(0, 10, 10);
    profile.style(cantica::kStyleVerse).pointSize(0);
    profile.style(cantica::kStyleVerse).minPointSize(-1000000);
    LaidOutSong laid(profile, song);
    laid.layout(100, 60);
    EXPECT_TRUE(std::isfinite(laid.display.scale()));
    EXPECT_GE(laid.display.scale(), 0.0);
    EXPECT_LE(laid.display.scale(), 1.0);
}

TEST(SongDisplay, AnEmptySongFitsAtOnce)
{
    LaidOutSong laid(fixtures::makeProfile(SongDisplayProfile::kShowHeader));
    laid.layout(300, 200);
    EXPECT_EQ(laid.display.getBlockCount(), 0);
    EXPECT_EQ(laid.display.getPageCount(), 1);
    EXPECT_DOUBLE_EQ(laid.display.scale(), 1.0);
    EXPECT_EQ(laid.measurer.prefixCalls, 0);
}

TEST(SongDisplay, HighlightFadesToThePageColourInItsSteps)
{
    LaidOutSong laid(fixtures::makeProfile(0), fixtures::makeUniformSong(4, 1));
    laid.layout(400, 400);
    SongDisplay& display = laid.display;

    EXPECT_TRUE(display.highlightBlock(2, 0x64FFFF, 30, 1));
    EXPECT_EQ(display.getHighlightedIndex(), 2);
    EXPECT_EQ(display.getSequenceIndex(), 1);
    EXPECT_EQ(display.getHighlightedColor(), 0x64FFFFu);
    // Blue climbs from 0x64 to white about evenly; red and green are white already.
    int blue = 0x64;
    for (int step = 1; step < 30; ++step) {
        ASSERT_TRUE(display.fadeHighlight()) << step;
        const DWORD color = display.getHighlightedColor();
        EXPECT_EQ(color & 0xFFFF, 0xFFFFu) << step;
        const int nextBlue = int(color >> 16);
        EXPECT_GT(nextBlue, blue) << step;
        blue = nextBlue;
        if (step == 15) {
            EXPECT_NEAR(blue, 0x64 + (0xFF - 0x64) / 2, 4);
        }
    }
    EXPECT_GT(0xFF - blue, 0);
    EXPECT_LE(0xFF - blue, 2 * (0xFF - 0x64) / 30);
    // The last step lands on the page colour, which the block then shows without a background.
    EXPECT_FALSE(display.fadeHighlight());
    EXPECT_EQ(display.getHighlightedColor(), stanzaview::kNoColor);
    EXPECT_EQ(display.getHighlightedIndex(), 2);
    EXPECT_FALSE(display.fadeHighlight());

    // Moving the highlight clears the old block; no steps clears it altogether.
    display.highlightBlock(1, 0x0000FF, 5, 0);
    display.highlightBlock(3, 0x00FF00, 5, 0);
    EXPECT_EQ(display.getHighlightedIndex(), 3);
    EXPECT_EQ(display.getHighlightedColor(), 0x00FF00u);
    display.highlightBlock(0, 0x00FF00, 0, 0);
    EXPECT_EQ(display.getHighlightedIndex(), -1);
    EXPECT_EQ(display.getHighlightedColor(), stanzaview::kNoColor);
    display.highlightBlock(7, 0x00FF00, 5, 0);
    EXPECT_EQ(display.getHighlightedIndex(), -1);
    // A new build ends the highlight.
    display.highlightBlock(1, 0x0000FF, 5, 0);
    display.build(&laid.song, -1);
    EXPECT_EQ(display.getHighlightedIndex(), -1);
}

#ifndef NDEBUG
TEST(SongDisplayDeathTest, ACallFromAnotherThreadThanItsOwnEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LaidOutSong laid(fixtures::makeProfile(0), fixtures::makeUniformSong(2, 2));
    laid.layout(300, 200);
    EXPECT_DEATH(std::thread([&laid] { laid.layout(300, 200); }).join(), "must be called on the owning thread");
    EXPECT_DEATH(std::thread([&laid] { laid.display.findBlockIndexAt(CPoint(10, 10)); }).join(),
                 "must be called on the owning thread");
}
#endif

} // namespace
