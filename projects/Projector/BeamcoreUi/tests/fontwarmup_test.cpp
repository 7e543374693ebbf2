// The idle warm-up of the display's fonts: what it plans for a status (every pixel size from a
// region's font down to its minimum, bounded for giant fonts; the body's glyphs at its size), when
// it plans again, that it starts over once a large text has gone, and that a page drawn after it
// is the page drawn without it.
#include <BeamcoreUi/fontwarmup.h>
#include <BeamcoreUi/projectordisplay.h>

#include <QImage>

#include <limits>

#include <Beamcore/displaystatus.h>
#include <desktop/testing/qtapptest.h>

#include "displaytesting.h"

using vell::VLString;
using namespace beamtest;

namespace {

constexpr beamcore::Color kWhite = RGB(255, 255, 255);

class FontWarmUpTest : public desktop::testing::QtAppTest {
protected:
    /* Body at bodyPoints down to bodyMinimum; header, footer and alert at 24 pt down to 8. */
    static DisplayStatus statusOf(double bodyPoints, double bodyMinimum)
    {
        DisplayStatus status;
        for (int region = 0; region < REGION_COUNT; ++region) {
            status.setDisplayFont(region, font(24, kWhite));
            status.minimumSize(region, 8);
        }
        DisplayFont body = font(bodyPoints, kWhite);
        body.style(DF_OUTLINE | DF_SHADOW);
        body.outlineWidth(3);
        body.shadowXOffset(4);
        status.setDisplayFont(REGION_BODY, body);
        status.minimumSize(REGION_BODY, bodyMinimum);
        return status;
    }
};

TEST_F(FontWarmUpTest, LoadsEveryPixelSizeDownToTheMinimumAndDrawsTheBodysGlyphs)
{
    struct Case {
        const char* what;
        double body;
        double minimum;
        std::size_t bodySizes;
        std::size_t drawSteps;
    };
    // At 96 DPI: 30 pt is 40 px, 24 pt 32 px, 8 pt 11 px (rounded); 94 printable characters
    // drawn eight a step.
    const Case cases[] = {
        {"a body that may shrink from 30 to 24 pt", 30, 24, 9, 12},
        {"a body whose minimum is its size", 30, 30, 1, 12},
        {"a giant body: sizes bounded, glyphs not drawn ahead", 1000, 1, FontWarmUp::kMostSizes, 0},
    };
    const std::size_t otherRegions = 3 * (32 - 11 + 1);
    for (const Case& c : cases) {
        FontWarmUp warmUp;
        warmUp.plan(statusOf(c.body, c.minimum));
        EXPECT_EQ(warmUp.stepsLeft(), c.bodySizes + otherRegions + c.drawSteps) << c.what;
    }
}

TEST_F(FontWarmUpTest, PlansAgainOnlyWhenAFontSizeOrMinimumChanges)
{
    FontWarmUp warmUp;
    DisplayStatus status = statusOf(30, 24);
    warmUp.plan(status);
    while (warmUp.step()) {
    }
    EXPECT_FALSE(warmUp.pending());

    // Colours decide no engine and no glyph mask.
    DisplayFont body = status.displayFont(REGION_BODY);
    body.colorText(RGB(255, 255, 0));
    body.colorOutline(RGB(0, 0, 255));
    status.setDisplayFont(REGION_BODY, body);
    warmUp.plan(status);
    EXPECT_FALSE(warmUp.pending());

    // A lower minimum adds sizes never loaded: only those.
    status.minimumSize(REGION_HEADER, 6);
    warmUp.plan(status);
    EXPECT_EQ(warmUp.stepsLeft(), 3u); // 10, 9 and 8 px

    while (warmUp.step()) {
    }
    body.size(40);
    status.setDisplayFont(REGION_BODY, body);
    warmUp.plan(status);
    EXPECT_TRUE(warmUp.pending());

    // A size that is not a number is taken as the fitting takes it, once: the window's idle
    // timer must stop.
    body.size(std::numeric_limits<double>::quiet_NaN());
    status.setDisplayFont(REGION_BODY, body);
    warmUp.plan(status);
    while (warmUp.step()) {
    }
    warmUp.plan(status);
    EXPECT_FALSE(warmUp.pending());
}

TEST_F(FontWarmUpTest, StylesWarmedBeforeAreNotWarmedAgain)
{
    // A show that switches between two styles (a bold verse, a plain one) warms each once.
    FontWarmUp warmUp;
    DisplayStatus plain = statusOf(30, 24);
    DisplayStatus bold = plain;
    for (int region = 0; region < REGION_COUNT; ++region) {
        DisplayFont font = bold.displayFont(region);
        font.setStyle(DF_BOLD, true);
        bold.setDisplayFont(region, font);
    }
    for (const DisplayStatus* status : {&plain, &bold}) {
        warmUp.plan(*status);
        EXPECT_TRUE(warmUp.pending());
        while (warmUp.step()) {
        }
    }
    for (const DisplayStatus* status : {&plain, &bold, &plain}) {
        warmUp.plan(*status);
        EXPECT_FALSE(warmUp.pending());
    }
}

TEST_F(FontWarmUpTest, AfterALargeTextHasGoneTheWarmUpStartsOver)
{
    // What a large text leaves in the text caches is given back once it has gone, the glyphs
    // warmed up for the region fonts with it: the idle warm-up must do them again.
    ProjectorDisplay display;
    display.set(statusOf(40, 12), true, false);
    display.setSize(400, 300);
    display.update();
    while (display.warmUpStep()) {
    }
    VLString large;
    for (int i = 0; i < 4000; ++i)
        large += VLString("grace ");
    display.setRegionText(large, REGION_BODY);
    display.update();
    EXPECT_FALSE(display.warmUpPending()) << "the same fonts: nothing new to warm up";
    display.setRegionText(VLString("Amazing grace"), REGION_BODY);
    display.update();
    EXPECT_TRUE(display.warmUpPending());
}

TEST_F(FontWarmUpTest, APageDrawnAfterTheWarmUpIsThePageDrawnWithoutIt)
{
    // The warm-up measures and draws into its own picture: no font, colour or pen of it may
    // reach the page.
    auto render = [](bool warmUpFirst) {
        ProjectorDisplay display;
        display.set(statusOf(40, 12), true, false);
        display.setSize(400, 300);
        display.update();
        while (warmUpFirst && display.warmUpStep()) {
        }
        EXPECT_FALSE(warmUpFirst && display.warmUpPending());
        display.setRegionText(VLString("Amazing grace how sweet\nthe sound that saved\na wretch like me"), REGION_BODY);
        display.setRegionText(VLString("Amazing Grace"), REGION_HEADER);
        display.update();
        return display.backBuffer().getImage().copy();
    };
    const QImage cold = render(false);
    const QImage warmed = render(true);
    EXPECT_GT(countNear(cold, Qt::white), 100);
    EXPECT_TRUE(cold == warmed);
}

} // namespace
