// The list state without a window: sorting (ties, direction, header clicks), the typed filter
// (scripts, ignored characters, Backspace, Escape), keys, scrolling and the wheel.
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include <desktop/wintypes.h>

#include <ListWindow/liststate.h>

#include "testrows.h"

namespace {

using lwtest::makeRows;
using lwtest::numberedRows;
using lwtest::shownFirstCells;
using Cells = std::vector<std::string>;

// Exercises ListState directly, with rows from testrows.h. setRows takes ownership of the rows,
// applies the filter in force and sorts, at first by column 0 ascending; sorting, typing and
// removal then change what shownFirstCells reads back. The key and scroll tests also call setPage,
// since the limits of the top row depend on it. The bool results tell whether a call changed
// anything, so many tests check both the result and the state.
TEST(ListStateSort, BlanksAndCaseTie)
{
    ListState state;
    // The insertion places a row equal to the first row of the searched range before it and
    // one equal to the last shown row after it: here each tie lands in front of the others.
    state.setRows(makeRows({{"b", "2"}, {"Amazing Grace", "1"}, {"amazinggrace", "2"}, {"AMAZING  GRACE", "3"}, {"a", "9"}}));
    EXPECT_EQ(shownFirstCells(state), (Cells{"a", "AMAZING  GRACE", "amazinggrace", "Amazing Grace", "b"}));

    // Descending: each tie equals the last shown row and goes after it.
    state.sortBy(0);
    // Column 0 is already the sort column, so this click only turns the direction round.
    EXPECT_TRUE(state.descending());
    EXPECT_EQ(shownFirstCells(state), (Cells{"b", "Amazing Grace", "amazinggrace", "AMAZING  GRACE", "a"}));
}

TEST(ListStateSort, HeaderClicksFlipTheSortColumnAndStartOthersAscending)
{
    ListState state;
    // Column 1 runs against column 0: ascending by it gives c, b, a, so the order alone shows
    // which column is in use.
    state.setRows(makeRows({{"c", "1"}, {"a", "3"}, {"b", "2"}}));
    struct Step {
        int column;
        int sortColumn;
        bool descending;
        Cells order;
    };
    // Each step starts from the state the one before left. The last one returns from column 1,
    // then descending, to column 0 and must start ascending again.
    const Step steps[] = {
        {0, 0, true, {"c", "b", "a"}},
        {0, 0, false, {"a", "b", "c"}},
        {1, 1, false, {"c", "b", "a"}},
        {1, 1, true, {"a", "b", "c"}},
        {0, 0, false, {"a", "b", "c"}},
    };
    EXPECT_EQ(state.sortColumn(), 0);
    EXPECT_FALSE(state.descending());
    for (const Step& step : steps) {
        state.sortBy(step.column);
        EXPECT_EQ(state.sortColumn(), step.sortColumn);
        EXPECT_EQ(state.descending(), step.descending);
        EXPECT_EQ(shownFirstCells(state), step.order) << "after a click on column " << step.column;
    }
}

TEST(ListStateSort, NonAsciiKeysFoldCase)
{
    ListState state;
    state.setRows(makeRows({{"Жизнь"}, {"élan"}, {"ÉLAN"}, {"жизнь"}, {"zebra"}}));
    // Only the distance within each pair is checked, so the test does not depend on which case
    // comes first or how the scripts are ordered.
    const Cells order = shownFirstCells(state);
    // The equal pairs are neighbours in source order.
    const auto at = [&](const char* text) { return std::find(order.begin(), order.end(), text) - order.begin(); };
    EXPECT_EQ(std::abs(at("ÉLAN") - at("élan")), 1);
    EXPECT_EQ(std::abs(at("жизнь") - at("Жизнь")), 1);
}

TEST(ListStateFilter, TakesLettersAndDigitsOfEveryScriptAndTheBlank)
{
    ListState state(true);
    state.setRows(makeRows({{"Élan vital"}, {"Жизнь 2"}, {"abc"}, {"xaby"}, {"a.b"}}));
    struct Case {
        std::u32string typed;
        std::string filter;
        Cells shown;
    };
    // "AB" finds "abc" and "xaby" but not "a.b", since case is ignored while the dot in a row
    // still counts. ".-" adds nothing to the filter, so all five rows stay.
    const Case cases[] = {
        {U"AB", "AB", {"abc", "xaby"}},
        {U"é", "é", {"Élan vital"}},
        {U"ж", "ж", {"Жизнь 2"}},
        {U"Ь 2", "Ь 2", {"Жизнь 2"}},
        {U".-", "", {"a.b", "abc", "xaby", "Élan vital", "Жизнь 2"}},
        {U"n v", "n v", {"Élan vital"}},
    };
    for (const Case& c : cases) {
        // Escape (27) clears the filter of the previous case, because one state serves them all.
        state.typeCharacter(27);
        for (char32_t ch : c.typed)
            state.typeCharacter(ch);
        EXPECT_EQ(state.filterText().toStdString(), c.filter);
        Cells shown = shownFirstCells(state);
        Cells expected = c.shown;
        // Both lists are sorted the same way, so only which rows are shown is compared, not their
        // order.
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << "typed " << c.filter;
    }
}

TEST(ListStateFilter, PunctuationChangesNothingAndBackspaceAtZeroIsIgnored)
{
    ListState state(true);
    state.setRows(numberedRows(5));
    state.select(3);
    // All three calls return false: two characters the filter does not take, and a Backspace (8)
    // with nothing before the caret.
    EXPECT_FALSE(state.typeCharacter(U'.'));
    EXPECT_FALSE(state.typeCharacter(U'-'));
    EXPECT_FALSE(state.typeCharacter(8));
    EXPECT_EQ(state.selection(), 3) << "an ignored character leaves the selection";
    EXPECT_EQ(state.caret(), 0);

    // Only "row 004" of rows 000 to 004 contains a 4. A filter change drops the selection, unlike
    // the ignored characters above.
    EXPECT_TRUE(state.typeCharacter(U'4'));
    EXPECT_EQ(state.shownCount(), 1);
    EXPECT_EQ(state.selection(), -1);
    // A character outside the basic plane is removed whole by one Backspace.
    EXPECT_TRUE(state.typeCharacter(U'\U0001D538'));
    // The caret counts UTF-16 units: one for "4" and two for the surrogate pair. One Backspace
    // must remove both units, or half a character would be left.
    EXPECT_EQ(state.caret(), 3);
    EXPECT_TRUE(state.typeCharacter(8));
    EXPECT_EQ(state.filterText(), QStringLiteral("4"));
    EXPECT_TRUE(state.typeCharacter(27));
    EXPECT_EQ(state.caret(), 0);
    EXPECT_EQ(state.shownCount(), 5);
}

TEST(ListStateFilter, TheFilterStaysWhenRowsAreRebuiltAndTheCaretResets)
{
    ListState state(true);
    state.setRows(numberedRows(20));
    state.typeCharacter(U'1');
    state.typeCharacter(U'5');
    // Of rows 000 to 019 only "row 015" contains "15".
    ASSERT_EQ(state.shownCount(), 1);
    state.setRows(numberedRows(20));
    EXPECT_EQ(state.filterText(), QStringLiteral("15"));
    // The text survives the new rows but the caret goes back to 0, so the two have to be checked
    // apart.
    EXPECT_EQ(state.caret(), 0);
    EXPECT_EQ(state.shownCount(), 1);
    state.clearFilter();
    EXPECT_EQ(state.shownCount(), 20);
}

TEST(ListStateFilter, WithoutAFilterTypedCharactersAreIgnored)
{
    ListState state(false);
    state.setRows(numberedRows(3));
    EXPECT_FALSE(state.typeCharacter(U'a'));
    EXPECT_EQ(state.shownCount(), 3);
}

TEST(ListStateKeys, EveryKeyOnAnEmptyListChangesNothing)
{
    ListState state(true);
    state.setRows({});
    state.setPage(10);
    // With no rows there is nothing to select: the selection must stay -1 rather than become 0,
    // and End must not give a negative top row.
    for (int key : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END}) {
        EXPECT_FALSE(state.pressKey(key));
        EXPECT_EQ(state.selection(), -1);
        EXPECT_EQ(state.topRow(), 0);
    }
}

TEST(ListStateKeys, MoveTheSelectionAndKeepItOnThePage)
{
    ListState state;
    state.setRows(numberedRows(100));
    state.setPage(20);
    struct Step {
        int key;
        int selection;
        int top;
    };
    // With 100 rows and a page of 20, End selects 99 and the top is 100 - 20 = 80. Page Down from
    // 0 selects 20 and scrolls just far enough to show it last, rows 1 to 20, so the top is 1.
    // Page Up from 40 selects 20, which lies above the top row 21 and so becomes the top itself.
    // The first Down, with no selection, takes row 0.
    const Step steps[] = {
        {VK_DOWN, 0, 0},  {VK_END, 99, 80}, {VK_DOWN, 99, 80}, {VK_HOME, 0, 0},   {VK_UP, 0, 0},
        {VK_NEXT, 20, 1}, {VK_NEXT, 40, 21}, {VK_PRIOR, 20, 20}, {VK_PRIOR, 0, 0}, {VK_NEXT, 20, 1},
    };
    for (const Step& step : steps) {
        state.pressKey(step.key);
        EXPECT_EQ(state.selection(), step.selection) << "key " << step.key;
        EXPECT_EQ(state.topRow(), step.top) << "key " << step.key;
    }
}

TEST(ListStateScroll, HundredRowsWithAPageOfTwenty)
{
    ListState state;
    state.setRows(numberedRows(100));
    state.setPage(20);
    EXPECT_TRUE(state.scrollBottom());
    EXPECT_EQ(state.topRow(), 80);
    EXPECT_FALSE(state.lineDown()) << "the last row is on the page";
    // From 70 a full page down would reach 90, so the top stops at 80, the last that fills the
    // page.
    state.scrollTo(70);
    EXPECT_TRUE(state.pageDown());
    EXPECT_EQ(state.topRow(), 80);
    EXPECT_TRUE(state.pageUp());
    EXPECT_EQ(state.topRow(), 60);
    state.scrollTo(500);
    EXPECT_EQ(state.topRow(), 80) << "the thumb stays within the rows";
    state.scrollTo(-3);
    EXPECT_EQ(state.topRow(), 0);
    EXPECT_FALSE(state.lineUp());
    EXPECT_TRUE(state.scrollBottom());
    EXPECT_TRUE(state.scrollTop());
    EXPECT_EQ(state.topRow(), 0);
}

TEST(ListStateScroll, SmallWheelDeltasAddUpToWholeLines)
{
    ListState state;
    state.setRows(numberedRows(100));
    state.setPage(20);
    state.scrollTo(10);
    // A line takes a delta of 120. The first 60 is kept and moves nothing; the second completes
    // one line up, from 10 to 9.
    EXPECT_FALSE(state.wheel(60));
    EXPECT_TRUE(state.wheel(60));
    EXPECT_EQ(state.topRow(), 9);
    EXPECT_TRUE(state.wheel(-240));
    EXPECT_EQ(state.topRow(), 11);
    // The rest is kept in the other direction too: -100 and -20 together make one line down, from
    // 11 to 12.
    EXPECT_FALSE(state.wheel(-100));
    EXPECT_TRUE(state.wheel(-20));
    EXPECT_EQ(state.topRow(), 12);
}

TEST(ListStateHit, RowsAreHitOnlyWhereTheyAreDrawn)
{
    ListState state;
    state.setRows(numberedRows(3));
    state.setPage(10);
    // The arguments are the y position, the top of the first row and the row height: y 49 gives
    // (49 - 20) / 10 = 2, the last of three rows, and y 50 is already below it.
    EXPECT_EQ(state.drawnRowAt(19, 20, 10), -1) << "above the first row";
    EXPECT_EQ(state.drawnRowAt(20, 20, 10), 0);
    EXPECT_EQ(state.drawnRowAt(49, 20, 10), 2);
    EXPECT_EQ(state.drawnRowAt(50, 20, 10), -1) << "below the last row";
    state.setRows(numberedRows(30));
    state.setPage(10);
    // y 125 gives place 10, but a page of 10 ends at place 9, so it is no hit although 30 rows
    // exist.
    EXPECT_EQ(state.drawnRowAt(125, 20, 10), -1) << "past the page";
}

TEST(ListStateRows, RemovingARowKeepsTheOthersSorted)
{
    ListState state;
    state.setRows(makeRows({{"c"}, {"a"}, {"b"}}));
    const ListRow* middle = state.shownRow(1);
    EXPECT_TRUE(state.removeRow(middle));
    EXPECT_EQ(shownFirstCells(state), (Cells{"a", "c"}));
    // No row matches the pointer any more, so the second removal reports false.
    EXPECT_FALSE(state.removeRow(middle));
}

TEST(ListStateRows, RowsOfOneRecordAreReplacedAndSortedIn)
{
    ListState state;
    state.setRows(makeRows({{"b", "1"}, {"d", "2"}, {"a", "1"}, {"c", "3"}}));
    // The sorted order is a, b, c, d, so this selects c, which stays in the list; the selection is
    // dropped all the same.
    state.select(2);
    const int removed = state.removeRowsIf([](const ListRow& row) { return row.getCellText(1) == vell::VLString("1"); });
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(state.selection(), -1);
    EXPECT_EQ(state.shownCount(), 0) << "shown again only after filtering";
    // appendRows only adds to the stored rows; applyFilterAndSort has to follow before anything is
    // shown again. "A" then sorts before c, as case is ignored.
    state.appendRows(makeRows({{"e", "1"}, {"A", "1"}}));
    state.applyFilterAndSort();
    EXPECT_EQ(shownFirstCells(state), (Cells{"A", "c", "d", "e"}));
    EXPECT_EQ(state.allRows().size(), 4u);
}

} // namespace
