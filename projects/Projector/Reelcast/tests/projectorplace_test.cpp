// The started Projector's place beside the remote's window, and the arguments that carry it.
#include <Reelcast/controllers/projectorplace.h>
#include <Reelcast/workers/projectorfinder.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace reelcast;

namespace {

// Turns the argument list into standard strings, which gtest can compare and print.
std::vector<std::string> words(const vell::VLStringArray& arguments)
{
    std::vector<std::string> list;
    for (int i = 0; i < arguments.size(); ++i)
        list.push_back(arguments[i].toUtf8());
    return list;
}

} // namespace

TEST(ProjectorPlace, TheProjectorOpensInTheLargestRoomBesideTheRemote)
{
    // The full size is 640 x 480, kept 40 pixels from the remote and centred on it: 1110 + 40
    // gives left 1150, and the middle 540 - 240 gives top 300. Less room shrinks it at 4:3: below
    // 557 + 40 there are 427 pixels, so it becomes 569 x 427. In the fourth case left and right
    // both offer 450 pixels, and the right is taken. In the last one, strips 65 pixels high and 10
    // wide count as no room.
    const struct {
        const char* what;
        CRect remote;
        CRect workArea;
        std::optional<CRect> expected;
    } cases[] = {
        {"room for the whole window on the right", CRect(810, 495, 1110, 585), CRect(0, 0, 1920, 1080),
         CRect(1150, 300, 1790, 780)},
        {"more room below than on either side", CRect(490, 467, 790, 557), CRect(0, 0, 1280, 1024),
         CRect(356, 597, 925, 1024)},
        {"at the monitor's right edge: on the left, kept inside", CRect(1600, 0, 1900, 90), CRect(0, 0, 1920, 1080),
         CRect(920, 0, 1560, 480)},
        {"a monitor right of the primary one", CRect(2410, 315, 2710, 405), CRect(1920, 0, 3200, 720),
         CRect(2750, 192, 3200, 529)},
        {"no room anywhere", CRect(50, 105, 350, 195), CRect(0, 0, 400, 300), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<CRect> placed = projectorRectBeside(c.remote, c.workArea);
        ASSERT_EQ(placed.has_value(), c.expected.has_value()) << c.what;
        // Here nullopt was expected too, so there is no rectangle to check.
        if (!placed)
            continue;
        EXPECT_EQ(*placed, *c.expected) << c.what << ": " << placed->left << "," << placed->top << ","
                                        << placed->right << "," << placed->bottom;
        CRect common;
        EXPECT_FALSE(common.IntersectRect(*placed, c.remote)) << c.what;
        // The common part equals the placed rectangle only if that lies wholly inside the work
        // area.
        EXPECT_TRUE(common.IntersectRect(*placed, c.workArea) && common == *placed) << c.what;
    }
}

TEST(ProjectorPlace, TheRectangleReachesTheProjectorAsTopLeftBottomRight)
{
    // CRect takes left, top, right, bottom, so each pair is swapped on the way: 1150,300 becomes
    // 300,1150.
    EXPECT_EQ(words(projectorArguments(CRect(1150, 300, 1790, 780))),
              (std::vector<std::string>{"--close-on-disconnect", "--no-advertise", "--rect", "300,1150,780,1790"}));
    // The Projector reads no sign: such a place is left to the Projector.
    EXPECT_EQ(words(projectorArguments(CRect(-700, 100, -60, 580))),
              (std::vector<std::string>{"--close-on-disconnect", "--no-advertise"}));
    // Without a rectangle the --rect option is left out altogether.
    EXPECT_EQ(words(projectorArguments()), (std::vector<std::string>{"--close-on-disconnect", "--no-advertise"}));
}
