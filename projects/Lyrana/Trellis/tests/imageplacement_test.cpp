// The placement of an image by the draw flags, as a pure function.
#include <gtest/gtest.h>

#include <Trellis/imageplacement.h>

#include "imagefiles.h"

namespace {

struct PlacementCase {
    const char* name;
    CSize image;
    CRect dest;
    UINT flags;
    bool canTile;
    CRect output;
    CRect source;
};

TEST(ImagePlacement, FollowsTheDrawFlags)
{
    const PlacementCase cases[] = {
        // Own size, squeezed into the part of the rectangle it reaches.
        {"flags 0", {100, 50}, {0, 0, 80, 80}, 0, true, {0, 0, 80, 50}, {0, 0, 100, 50}},
        // Own size, cut to the rectangle: the left 80 columns.
        {"actual size cut", {100, 50}, {0, 0, 80, 80}, 0x400000, true, {0, 0, 80, 50}, {0, 0, 80, 50}},
        // Centred: the middle columns 10 to 89.
        {"actual size cut centred", {100, 50}, {0, 0, 80, 80}, 0x400002, true, {0, 0, 80, 50}, {10, 0, 90, 50}},
        {"actual size cut right", {100, 50}, {0, 0, 80, 80}, 0x400003, true, {0, 0, 80, 50}, {20, 0, 100, 50}},
        {"scale keep aspect centred", {200, 100}, {0, 0, 100, 100}, 0xC0000A, true, {0, 25, 100, 75}, {0, 0, 200, 100}},
        {"scale keep aspect bottom", {200, 100}, {0, 0, 100, 100}, 0xC0000C, true, {0, 50, 100, 100}, {0, 0, 200, 100}},
        {"scale keep aspect tall", {100, 200}, {0, 0, 100, 100}, 0xC00002, true, {25, 0, 75, 100}, {0, 0, 100, 200}},
        // Fit width without keep aspect stretches like plain scale.
        {"fit width without aspect", {100, 200}, {0, 0, 100, 100}, 0x900000, true, {0, 0, 100, 100}, {0, 0, 100, 200}},
        // Fit width of a tall image: the top half at full width.
        {"fit width cuts bottom", {100, 200}, {0, 0, 100, 100}, 0xD00000, true, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"fit width middle", {100, 200}, {0, 0, 100, 100}, 0xD00008, true, {0, 0, 100, 100}, {0, 50, 100, 150}},
        {"fit width short image", {200, 100}, {0, 0, 100, 100}, 0xD00000, true, {0, 0, 100, 50}, {0, 0, 200, 100}},
        {"fit height cuts right", {200, 100}, {0, 0, 100, 100}, 0xC80000, true, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"fit height centred", {200, 100}, {0, 0, 100, 100}, 0xC80002, true, {0, 0, 100, 100}, {50, 0, 150, 100}},
        {"fit height narrow image", {100, 200}, {0, 0, 100, 100}, 0xC80000, true, {0, 0, 50, 100}, {0, 0, 100, 200}},
        {"small image centred", {50, 50}, {10, 10, 110, 110}, 0xA, true, {35, 35, 85, 85}, {0, 0, 50, 50}},
        {"small image right bottom", {50, 50}, {0, 0, 100, 100}, 0xF, true, {50, 50, 100, 100}, {0, 0, 50, 50}},
        {"tile", {10, 10}, {5, 5, 45, 45}, 0x4000, true, {5, 5, 45, 45}, {0, 0, 10, 10}},
        // Without tiling the tile bit is ignored.
        {"tile not offered", {10, 10}, {5, 5, 45, 45}, 0x4000, false, {5, 5, 15, 15}, {0, 0, 10, 10}},
        {"empty destination", {10, 10}, {5, 5, 5, 40}, 0x800000, true, {5, 5, 5, 5}, {0, 0, 10, 10}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const trellis::ImagePlacement placed =
            trellis::placeImage(c.image, c.dest, CRect(0, 0, c.image.cx, c.image.cy), c.flags, c.canTile);
        EXPECT_EQ(placed.output, c.output);
        EXPECT_EQ(placed.source, c.source);
        EXPECT_EQ(placed.tile, c.canTile && (c.flags & XIMAGE_TILE) != 0);
    }
}

TEST(ImagePlacement, StretchesTheGivenSourcePart)
{
    const trellis::ImagePlacement placed =
        trellis::placeImage({100, 100}, {0, 0, 50, 50}, {10, 20, 30, 40}, XIMAGE_SCALE, true);
    EXPECT_EQ(placed.output, CRect(0, 0, 50, 50));
    EXPECT_EQ(placed.source, CRect(10, 20, 30, 40));
}

} // namespace
