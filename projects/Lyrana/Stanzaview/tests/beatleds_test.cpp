// The metronome's LEDs fit the window: a 64-pixel beat window holds a bar of four 16-pixel
// images only once they shrink, and every LED stays inside, apart from the others.
#include <gtest/gtest.h>

#include <Stanzaview/beatwnd.h>

#include <cstdlib>

TEST(BeatLeds, EveryLedFitsItsWindowApartAndAlike)
{
    const CSize image(16, 16);
    const struct {
        const char* name;
        int beats;
        CRect area;
        int side; // of every LED
    } cases[] = {
        {"four in a 64-pixel window shrink", 4, CRect(1, 16, 63, 49), 14},
        {"four with room keep the image size", 4, CRect(0, 16, 120, 49), 16},
        {"sixteen in four rows shrink to the height", 16, CRect(1, 16, 63, 49), 6},
        {"two", 2, CRect(1, 16, 63, 49), 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CRect> places = stanzaview::beatLedRects(c.beats, image, c.area);
        ASSERT_EQ(places.size(), size_t(c.beats));
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].Width(), c.side) << i;
            EXPECT_EQ(places[i].Height(), c.side) << i;
            EXPECT_GE(places[i].left, c.area.left) << i;
            EXPECT_LE(places[i].right, c.area.right) << i;
            EXPECT_GE(places[i].top, c.area.top) << i;
            EXPECT_LE(places[i].bottom, c.area.bottom) << i;
            for (size_t j = 0; j < i; ++j) {
                CRect overlap;
                EXPECT_FALSE(overlap.IntersectRect(places[i], places[j])) << i << " meets " << j;
            }
        }
        // Centred: the margins left and right differ by at most a pixel.
        const int leftMargin = int(places.front().left - c.area.left);
        const stanzaview::BeatLedLayout layout = stanzaview::beatLedLayout(c.beats);
        const int rightMargin = int(c.area.right - places[size_t(layout.perRow - 1)].right);
        EXPECT_LE(std::abs(leftMargin - rightMargin), 1);
    }
}

TEST(BeatLeds, NothingWhenNothingFits)
{
    EXPECT_TRUE(stanzaview::beatLedRects(4, CSize(16, 16), CRect(0, 0, 5, 40)).empty());
    EXPECT_TRUE(stanzaview::beatLedRects(1, CSize(16, 16), CRect(0, 0, 64, 40)).empty());
    EXPECT_TRUE(stanzaview::beatLedRects(4, CSize(0, 0), CRect(0, 0, 64, 40)).empty());
}
