// The splitter's size algorithms on plain panes: minimum sums, sharing out a size change,
// moving space between neighbours, a new pane's room, and a property test over random panes
// and operations.
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Panekit/pksplitsizing.h>

namespace {

using namespace pk;

/* A pane with plain fields. contents -1 follows the current size, as a window's last client
 * size does once the splitter has placed it. */
struct Pane : SplitPane {
    int cur = 100;
    // Kept apart from the current size: a pane that is larger than it prefers gives up space
    // before one that is not.
    int pref = 100;
    int min = 8;
    // 0 means no maximum.
    int max = 0;
    int contents = -1;
    bool isFixed = false;

    int currentSize() const override { return cur; }
    void currentSize(int size) override { cur = size; }
    int preferredSize() const override { return pref; }
    void preferredSize(int size) override { pref = size; }
    int minSize() const override { return min; }
    int maxSize() const override { return max; }
    int contentsSize() const override { return contents < 0 ? cur : contents; }
    bool fixed() const override { return isFixed; }
    void fixed(bool on) override { isFixed = on; }
    // The minimum applies to the width and the height is a constant 20, so a stacked sum counts 20
    // for each pane whatever min says.
    CSize minWndSize() const override { return CSize(min, 20); }
};

// A negative pref means the same as cur. 0 is a real value, which lets a test build a pane that
// prefers no size at all.
Pane pane(int cur, int min = 8, int max = 0, int pref = -1)
{
    Pane p;
    p.cur = cur;
    p.pref = pref < 0 ? cur : pref;
    p.min = min;
    p.max = max;
    return p;
}

// Held in two ways, by equal minimum and maximum and by the flag, so neither fitting nor a
// neighbour's move should change it.
Pane fixedPane(int size)
{
    Pane p = pane(size, size, size);
    p.isFixed = true;
    return p;
}

// Owns the panes by value, while the functions under test take pointers to them.
struct Set {
    std::vector<Pane> panes;
    // bars[i] is the thickness between pane i and pane i + 1. Tests that don't care about bars
    // leave it empty, and it then adds nothing.
    std::vector<int> bars;

    // The pointers lead into panes, so they hold only until that vector grows or is replaced.
    // Tests therefore call this afresh for each operation.
    std::vector<SplitPane*> list()
    {
        std::vector<SplitPane*> out;
        for (Pane& p : panes)
            out.push_back(&p);
        return out;
    }
    std::vector<int> sizes() const
    {
        std::vector<int> out;
        for (const Pane& p : panes)
            out.push_back(p.cur);
        return out;
    }
    // The length in use along the split axis, bars included, which is what fitPanes must bring to
    // the available size.
    int used() const
    {
        int total = std::accumulate(bars.begin(), bars.end(), 0);
        for (const Pane& p : panes)
            total += p.cur;
        return total;
    }
};

TEST(SplitSizing, MinimumSumsCountBarsAndLimits)
{
    Set set{{pane(100, 30), pane(50, 50, 50), pane(70, 10, 200)}, {4, 6}};
    // Side by side, widths and bars add up to 100 and the height is the largest one, 20. The third
    // pane counts as growable because 70 is below its maximum of 200.
    const SplitMinimum side = calcSplitMinimum(set.list(), set.bars, false);
    EXPECT_EQ(side.minSize, CSize(30 + 50 + 10 + 4 + 6, 20));
    EXPECT_EQ(side.totalSize, 100 + 50 + 70 + 4 + 6);
    EXPECT_EQ(side.growableCount, 2);   // the middle pane is at its maximum
    EXPECT_EQ(side.shrinkableCount, 2); // the middle pane is at its minimum
    const SplitMinimum stacked = calcSplitMinimum(set.list(), set.bars, true);
    EXPECT_EQ(stacked.minSize, CSize(50, 3 * 20 + 4 + 6)) << "stacked: heights add up, widths take the largest";
}

struct FitCase {
    const char* name;
    std::vector<Pane> panes;
    std::vector<int> bars;
    // Includes the bars: 214 with one bar of 4 leaves 210 for the panes.
    int available;
    std::vector<int> expected;
};

TEST(SplitSizing, FitPanesTable)
{
    Pane belowMinimum = pane(5, 50, 0, 0); // a preferred size of 0 makes its adjust fail
    // Shares are whole pixels, and the last pane takes the remainder: 211 - 200 = 11 gives 5 and
    // 6. A maximum only decides who may grow at the start, so two panes of 100 with maximum 110
    // still share 60 and reach 130. In the failed adjust, 20 are to be shared, the first pane
    // refuses its 10 and the second takes all 20. When shrinking from 150 to 100, the third pane
    // can give only 5, so the others give 23 and 22.
    const FitCase cases[] = {
        {"two growable panes share, the second takes the rest", {pane(100), pane(100)}, {}, 211, {105, 106}},
        {"bars count in the total", {pane(100), pane(100)}, {4}, 214, {105, 105}},
        {"a pane at its maximum does not grow", {pane(100, 8, 100), pane(100)}, {}, 230, {100, 130}},
        {"a fixed pane keeps its size", {fixedPane(50), pane(100)}, {}, 200, {50, 150}},
        {"growth may pass a maximum", {pane(100, 8, 110), pane(100, 8, 110)}, {}, 260, {130, 130}},
        {"no growable pane: the last pane that is not fixed takes it",
         {pane(100, 8, 100), pane(100, 8, 100), fixedPane(30)}, {}, 250, {100, 120, 30}},
        {"a failed adjust's share goes to the next pane", {belowMinimum, pane(100)}, {}, 125, {5, 120}},
        {"shrinking less than the pane count takes a pixel each in order",
         {pane(50, 10), pane(50, 10), pane(50, 10)}, {}, 148, {49, 49, 50}},
        {"a pane at its minimum drops out and passes repeat",
         {pane(50, 10), pane(50, 10), pane(50, 45)}, {}, 100, {27, 28, 45}},
        {"shrinking to the minimum sums", {pane(50, 40), pane(50, 40)}, {2}, 82, {40, 40}},
        {"one pane takes the whole axis", {pane(100)}, {}, 300, {300}},
        {"no change", {pane(100), pane(100)}, {}, 200, {100, 100}},
    };
    for (const FitCase& c : cases) {
        // Works on copies, so the const table keeps its starting sizes.
        Set set{c.panes, c.bars};
        fitPanes(set.list(), set.bars, c.available);
        EXPECT_EQ(set.sizes(), c.expected) << c.name;
        // Checked apart from the sizes, so an expected row that does not add up to the available
        // size fails too.
        EXPECT_EQ(set.used(), c.available) << c.name;
    }
}

struct MoveCase {
    const char* name;
    std::vector<Pane> panes;
    // The edge moved is the one after this pane, so the last pane's index is refused.
    int index;
    // Positive grows the pane at index and takes the space from the panes after it; negative does
    // the reverse.
    int delta;
    bool moved;
    std::vector<int> expected;
};

TEST(SplitSizing, MoveEdgeTable)
{
    // 50 above its preferred size, so it gives its spare space before a nearer pane that is at its
    // preferred size.
    Pane smallPreferred = pane(100, 8, 0, 50);
    // Already at its minimum, so it can give nothing.
    Pane stubborn = pane(100, 100);
    // Can give 5 but is asked for 10. The move is then refused as a whole, with no partial change.
    Pane firm = pane(100, 95);
    const MoveCase cases[] = {
        {"between two free panes", {pane(100), pane(100)}, 0, 30, true, {130, 70}},
        {"toward the first pane", {pane(100), pane(100)}, 0, -30, true, {70, 130}},
        {"a fixed pane passes the change on", {pane(100), fixedPane(50), pane(100)}, 0, 10, true, {110, 50, 90}},
        {"the pane beyond gives first", {pane(100), pane(100), smallPreferred}, 0, 10, true, {110, 100, 90}},
        {"the neighbour gives when the pane beyond cannot", {pane(100), pane(100), stubborn}, 0, 10, true,
         {110, 90, 100}},
        {"neighbours that cannot absorb it change nothing", {pane(100), firm}, 0, 10, false, {100, 100}},
        {"below a minimum on the growing side's far end", {pane(100, 100), pane(100)}, 0, -10, false, {100, 100}},
        {"the last pane has no edge after it", {pane(100), pane(100)}, 1, 10, false, {100, 100}},
        {"an index outside the list", {pane(100), pane(100)}, -1, 10, false, {100, 100}},
        {"nothing to move", {pane(100), pane(100)}, 0, 0, false, {100, 100}},
    };
    for (const MoveCase& c : cases) {
        Set set{c.panes, {}};
        EXPECT_EQ(moveEdge(set.list(), c.index, c.delta), c.moved) << c.name;
        EXPECT_EQ(set.sizes(), c.expected) << c.name;
        // A refused move is left out here, since only a successful one has to store the new sizes
        // as preferred.
        if (c.moved) {
            for (const Pane& p : set.panes)
                EXPECT_EQ(p.pref, p.cur) << c.name << ": the new sizes become the preferred ones";
        }
    }
}

TEST(SplitSizing, SetPaneSizeForms)
{
    {
        // The last pane has no edge after it, so the form without a flag refuses it. With a flag
        // given, the 20 come from the pane before, and the flag is stored.
        Set set{{pane(100), pane(100)}, {}};
        EXPECT_FALSE(setPaneSize(set.list(), 1, 120)) << "the two-argument form never changes the last pane";
        EXPECT_TRUE(setPaneSize(set.list(), 1, 120, true)) << "the three-argument form takes from the previous pane";
        EXPECT_EQ(set.sizes(), (std::vector<int>{80, 120}));
        EXPECT_TRUE(set.panes[1].isFixed);
    }
    {
        Set set{{pane(100), fixedPane(100), pane(100)}, {}};
        // 140 is beyond this pane's maximum of 100 as well as against its fixed flag, yet an
        // explicit request wins. The 40 come from the pane after it, not the one before.
        EXPECT_TRUE(setPaneSize(set.list(), 1, 140, true)) << "the pane's own fixed flag does not stop it";
        EXPECT_EQ(set.sizes(), (std::vector<int>{100, 140, 60}));
        EXPECT_TRUE(set.panes[1].isFixed);
        EXPECT_TRUE(setPaneSize(set.list(), 0, 90));
        EXPECT_EQ(set.sizes(), (std::vector<int>{90, 140, 70})) << "the fixed pane passes the change on";
    }
    {
        Set set{{pane(100), pane(100), pane(100)}, {}};
        // The 40 given up go to the next pane, which grows to 140. Setting that last pane back to
        // 100 returns them to the middle one.
        EXPECT_TRUE(setPaneSize(set.list(), 1, 60)) << "the pane itself shrinks, not its neighbours";
        EXPECT_EQ(set.sizes(), (std::vector<int>{100, 60, 140}));
        EXPECT_TRUE(setPaneSize(set.list(), 2, 100, false));
        EXPECT_EQ(set.sizes(), (std::vector<int>{100, 100, 100})) << "the last pane trades with the previous";
        EXPECT_FALSE(setPaneSize(set.list(), 0, 5)) << "never below the pane's minimum";
    }
    {
        // The neighbour can go down by only 5, so growing to 110 is refused. Both starting values
        // of the flag are tried, as each must survive a refusal that asked for the opposite.
        Set set{{pane(100), pane(100, 95)}, {}};
        EXPECT_FALSE(setPaneSize(set.list(), 0, 110, true));
        EXPECT_FALSE(set.panes[0].isFixed) << "a refused request restores the fixed flag";
        set.panes[0].isFixed = true;
        EXPECT_FALSE(setPaneSize(set.list(), 0, 110, false));
        EXPECT_TRUE(set.panes[0].isFixed);
        EXPECT_EQ(set.sizes(), (std::vector<int>{100, 100}));
    }
    {
        // Index 3 is outside the list and is refused like the missing neighbour.
        Set set{{pane(100)}, {}};
        EXPECT_FALSE(setPaneSize(set.list(), 0, 50));
        EXPECT_FALSE(setPaneSize(set.list(), 0, 50, false)) << "a single pane has nobody to trade with";
        EXPECT_FALSE(setPaneSize(set.list(), 3, 50, false));
        EXPECT_EQ(set.sizes(), std::vector<int>{100});
    }
}

TEST(SplitSizing, AdjustEdges)
{
    Set set{{pane(100), pane(100)}, {}};
    // The zero change is accepted before the index is looked at: 7 is outside the list, and with a
    // change of 5 the same index fails.
    EXPECT_TRUE(adjustSize(set.list(), 7, 0, 1)) << "nothing to do succeeds at once";
    EXPECT_FALSE(adjustSize(set.list(), 7, 5, 1));
    EXPECT_FALSE(canAdjustSize(set.list(), -1, 5, -1));
    EXPECT_TRUE(canAdjustSize(set.list(), 0, 5, -1));
    EXPECT_EQ(set.sizes(), (std::vector<int>{100, 100})) << "testing changes nothing";

    // A preferred size below the minimum never takes a pane below its minimum.
    Set low{{pane(100), pane(60, 50, 0, 10), pane(100)}, {}};
    // The middle pane gives 10 and stops at its minimum of 50, though it prefers 10. The other 10
    // come from the last pane.
    EXPECT_TRUE(moveEdge(low.list(), 0, 20));
    EXPECT_EQ(low.sizes(), (std::vector<int>{120, 50, 90}));
}

TEST(SplitSizing, RoomForANewPane)
{
    {
        Set set{{pane(80, 8, 0, 100), pane(90, 8, 0, 100)}, {4}};
        // The preferred sizes need 100 + 4 + 100 + 6 + 150 = 360, which fits in 400. The new pane
        // then gets all the rest, 190, not just the 150 it prefers.
        const int size = makeRoomForPane(set.list(), set.bars, 400, 150, 6, 8);
        EXPECT_EQ(set.sizes(), (std::vector<int>{100, 100})) << "everything fits: preferred sizes";
        EXPECT_EQ(size, 400 - 100 - 4 - 100 - 6) << "the new pane ends at the edge";
    }
    {
        Set set{{pane(80, 30, 0, 100), pane(90, 40, 0, 100)}, {4}};
        // The same 360 exceed 300, so the old panes drop to their minimums and the new one takes
        // the remaining 220.
        const int size = makeRoomForPane(set.list(), set.bars, 300, 150, 6, 8);
        EXPECT_EQ(set.sizes(), (std::vector<int>{30, 40})) << "too little room: minimums";
        EXPECT_EQ(size, 300 - 30 - 4 - 40 - 6);
    }
    {
        Set set{{pane(80, 30, 0, 100)}, {}};
        // Only 50 - 30 - 6 = 14 would be left, so the minimum of 40 wins and the total goes beyond
        // the available size.
        EXPECT_EQ(makeRoomForPane(set.list(), set.bars, 50, 150, 6, 40), 40) << "never below its minimum";
    }
    Set none;
    // The bar of 6 is not taken off, because there is no pane to separate from.
    EXPECT_EQ(makeRoomForPane(none.list(), none.bars, 300, 150, 6, 8), 300) << "the first pane has no bar";
}

TEST(SplitSizing, OffsetsLeaveRoomForBars)
{
    Set set{{pane(100), pane(50), pane(30)}, {4, 6}};
    // Each offset adds the previous pane and the bar after it: 0 + 100 + 4 = 104, then 104 + 50 +
    // 6 = 160.
    EXPECT_EQ(paneOffsets(set.list(), set.bars), (std::vector<int>{0, 104, 160}));
}

/* After every size change, the panes and bars fill the size in use and no pane is below its
 * minimum, whatever the panes' limits and the order of the changes. */
TEST(SplitSizing, PanesAlwaysFillTheSplitter)
{
    // A constant seed repeats the same rounds on each run with the same standard library, so a
    // reported round number can be found again.
    std::mt19937 random(20261214);
    // Both ends are included, so between(0, 4) == 0 is true about one time in five.
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 400; ++round) {
        Set set;
        const int count = between(1, 5);
        for (int i = 0; i < count; ++i) {
            Pane p;
            p.min = between(8, 60);
            if (between(0, 4) == 0) {
                // Replaces the whole pane, so the minimum drawn above becomes its only size.
                p = fixedPane(p.min);
            } else {
                p.max = between(0, 2) == 0 ? p.min + between(0, 100) : 0;
                // The start may lie above the maximum, up to 150 over the minimum against at most
                // 100. The preferred size may likewise fall below the minimum.
                p.cur = p.min + between(0, 150);
                p.pref = between(0, 3) == 0 ? between(0, 200) : p.cur;
                if (between(0, 3) == 0)
                    p.contents = between(0, 300);
            }
            set.panes.push_back(p);
            if (i > 0)
                set.bars.push_back(between(0, 6));
        }
        // Keeps at least one pane free in every round. With all panes fixed, nothing could take up
        // a size change and the fill rule could not hold.
        if (set.panes.back().isFixed)
            set.panes.back() = pane(set.panes.back().min + 10);
        // Computed once, as no operation changes a pane's minimum or a bar.
        const int minimum = calcSplitMinimum(set.list(), set.bars, false).minSize.cx;
        int used = 0;
        // A failed ASSERT leaves only this lambda, not the test, so the remaining operations still
        // run. It reads used by reference and thus compares with the size of the latest fit.
        auto check = [&](const std::string& step) {
            ASSERT_EQ(set.used(), used) << "round " << round << ", " << step;
            for (const Pane& p : set.panes)
                ASSERT_GE(p.cur, p.min) << "round " << round << ", " << step;
        };
        for (int op = 0; op < 12; ++op) {
            // Reaches one step outside the list at both ends, as refused calls must keep the total
            // too.
            const int index = between(-1, count);
            // The first operation is always a fit, because the random starting sizes do not yet
            // add up to used.
            switch (op == 0 ? 0 : between(0, 3)) {
            case 0:
                // The splitter's onSize raises its size to the minimum sums first.
                used = std::max(minimum, between(0, 900));
                // used is never below the minimum sums, since smaller sizes could not be met
                // without taking a pane below its minimum.
                fitPanes(set.list(), set.bars, used);
                check("fit to " + std::to_string(used));
                break;
            case 1:
                // The result is ignored on purpose: moved or refused, the total must stay the
                // same.
                moveEdge(set.list(), index, between(-120, 120));
                check("move edge " + std::to_string(index));
                break;
            case 2:
                setPaneSize(set.list(), index, between(0, 300));
                check("set pane size " + std::to_string(index));
                break;
            default:
                setPaneSize(set.list(), index, between(0, 300), between(0, 1) == 1);
                check("set pane size and fixed " + std::to_string(index));
                break;
            }
        }
    }
}

} // namespace
