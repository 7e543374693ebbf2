// The display renderer, headless: lines from text, image preparation sizes, and sampled pixels
// of small rendered pages (black with an alert over it, inactive, the alert strip, a foreground
// image over the text, freezing, outline and shadow, a giant font size from a message), a line
// of the largest size laid out only as far as it fills the page and cut only between what is
// drawn as one, and a page rendered into a smaller picture against the same page rendered at
// its size and scaled.
#include <BeamcoreUi/projectordisplay.h>
#include <BeamcoreUi/textpainter.h>

#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include <Beamcore/displaystatus.h>
#include <desktop/dc.h>
#include <desktop/testing/qtapptest.h>
#include <vellrt/vlmsg.h>

#include "displaytesting.h"

using vell::VLString;
using namespace beamtest;

namespace {

constexpr beamcore::Color kBlue = RGB(0, 0, 160);
constexpr beamcore::Color kWhite = RGB(255, 255, 255);
constexpr beamcore::Color kRed = RGB(255, 0, 0);

class ProjectorDisplayTest : public desktop::testing::QtAppTest {
protected:
    /* A w x h display with a blue page and white 24 pt body text. */
    void setUpPage(ProjectorDisplay& display, int width = 200, int height = 150)
    {
        DisplayStatus status;
        status.colorPageBackground(kBlue);
        for (int region = 0; region < REGION_COUNT; ++region) {
            status.setDisplayFont(region, font(24, kWhite));
            status.minimumSize(region, 8);
        }
        display.set(status, true, false);
        display.setSize(width, height);
    }
    const QImage& picture(const ProjectorDisplay& display) { return display.backBuffer().getImage(); }
    /* The status as a peer's message carries it. */
    static DisplayStatus received(const DisplayStatus& sent)
    {
        vell::VLMsg msg;
        sent.writeToMsg(msg);
        DisplayStatus status;
        status.readFromMsg(msg);
        return status;
    }

    QTemporaryDir m_folder;
};

TEST_F(ProjectorDisplayTest, CutsTextIntoLinesAtLineFeeds)
{
    struct Case {
        const char* text;
        std::vector<const char*> lines;
        std::vector<int> paragraphStarts;
    };
    const Case cases[] = {
        {"a\n\nb\n", {"a", " ", "b"}, {2}},
        {"\n", {" "}, {}},
        {"", {}, {}},
        {"one\r\ntwo", {"one", "two"}, {}},
        {"x\n\n\ny\nz", {"x", " ", " ", "y", "z"}, {3}},
    };
    for (const Case& c : cases) {
        ProjectorDisplay display;
        display.setRegionText(VLString(c.text), REGION_HEADER);
        const beamcore::TextBlock& block = display.region(REGION_HEADER).block();
        ASSERT_EQ(block.linecount(), static_cast<int>(c.lines.size())) << c.text;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(block.lines()[i].text(), VLString(c.lines[i])) << c.text;
        EXPECT_EQ(block.paragraphStarts(), c.paragraphStarts) << c.text;
    }
}

TEST_F(ProjectorDisplayTest, BodyTextIsTheStatusTextAndOtherRegionsAreIgnored)
{
    ProjectorDisplay display;
    display.setRegionText(VLString("Body\ntext"), REGION_BODY);
    display.setRegionText(VLString("Footer"), REGION_FOOTER);
    display.setRegionText(VLString("nowhere"), 7);
    display.setRegionText(VLString("nowhere"), -1);
    EXPECT_EQ(display.status().text(), VLString("Body\ntext"));
    EXPECT_EQ(display.region(REGION_FOOTER).block().linecount(), 1);
    display.clear();
    EXPECT_TRUE(display.status().text().isEmpty());
    for (int region = 0; region < REGION_COUNT; ++region)
        EXPECT_TRUE(display.region(region).isEmpty());
}

TEST_F(ProjectorDisplayTest, PreparesImagesAtTheDisplaySizeOrFittedKeepingTheAspect)
{
    EXPECT_EQ(ProjectorDisplay::preparedSize(1000, 500, 1024, 768, IMAGE_MODE_FIT, true), CSize(1024, 512));
    EXPECT_EQ(ProjectorDisplay::preparedSize(1000, 500, 1024, 768, IMAGE_MODE_STRETCH, true), CSize(1024, 768));
    EXPECT_EQ(ProjectorDisplay::preparedSize(1000, 500, 1024, 768, IMAGE_MODE_FIT, false), CSize(1024, 768));
    EXPECT_EQ(ProjectorDisplay::preparedSize(500, 1000, 1024, 768, IMAGE_MODE_FIT, true), CSize(384, 768));
    EXPECT_EQ(ProjectorDisplay::preparedSize(0, 0, 1024, 768, IMAGE_MODE_FIT, true), CSize(1024, 768));

    const VLString wide = writeSolidImage(m_folder.filePath(QStringLiteral("wide.png")), 1000, 500, Qt::green);
    ProjectorDisplay display;
    display.setSize(1024, 768);
    display.setForegroundImage(wide, IMAGE_MODE_FIT);
    display.setBackgroundImage(wide, IMAGE_MODE_FIT);
    EXPECT_EQ(display.preparedForeground().size(), CSize(1024, 512));
    EXPECT_EQ(display.preparedBackground().size(), CSize(1024, 768)) << "the background is never fitted";
    display.setForegroundImage(wide, IMAGE_MODE_STRETCH);
    EXPECT_EQ(display.preparedForeground().size(), CSize(1024, 768));

    // A new size prepares the images again before the display renders.
    display.setForegroundImage(wide, IMAGE_MODE_FIT);
    display.setSize(800, 600);
    EXPECT_EQ(display.preparedForeground().size(), CSize(800, 400));
    EXPECT_EQ(display.preparedBackground().size(), CSize(800, 600));
    EXPECT_EQ(display.backBuffer().size(), CSize(800, 600));
}

TEST_F(ProjectorDisplayTest, AMissingImageFileDrawsNothing)
{
    ProjectorDisplay display;
    setUpPage(display);
    display.setBackgroundImage(VLString(m_folder.filePath(QStringLiteral("gone.png")).toStdU16String()),
                               IMAGE_MODE_STRETCH);
    display.update();
    EXPECT_TRUE(display.getBackgroundImage());
    EXPECT_EQ(countNear(picture(display), QColor(0, 0, 160), QRect(), 10), 200 * 150);
}

TEST_F(ProjectorDisplayTest, BlackShowsOnlyTheAlertOverBlackAndInactiveShowsOnlyBlack)
{
    for (const uint32_t flag : {DS_BLACK, DS_INACTIVE}) {
        ProjectorDisplay display;
        setUpPage(display);
        display.status().setDisplayFont(REGION_ALERT, font(12, kWhite, kRed));
        display.setRegionText(VLString("Lyrics"), REGION_BODY);
        display.setRegionText(VLString("Alert"), REGION_ALERT);
        display.status().setFlag(flag, true);
        display.update();
        const QImage& image = picture(display);
        const int stripHeight = display.region(REGION_ALERT).size().height;
        ASSERT_GT(stripHeight, 10) << flag;
        const QRect above(0, 0, 200, 150 - stripHeight);
        EXPECT_EQ(countNear(image, Qt::black, above, 0), above.width() * above.height()) << "no slide, " << flag;
        if (flag == DS_BLACK) {
            EXPECT_EQ(image.pixelColor(0, 149), QColor(255, 0, 0)) << "the alert strip over black";
            EXPECT_GT(countNear(image, Qt::white, QRect(0, 150 - stripHeight, 200, stripHeight)), 0) << "alert text";
        } else {
            EXPECT_EQ(countNear(image, Qt::black, QRect(), 0), 200 * 150) << "a display that is off shows nothing";
        }
    }
}

TEST_F(ProjectorDisplayTest, AlertStripSpansTheBottomInTheAlertBackground)
{
    ProjectorDisplay display;
    setUpPage(display);
    display.status().setDisplayFont(REGION_ALERT, font(12, kWhite, kRed));
    display.setRegionText(VLString("Car park"), REGION_ALERT);
    display.update();
    const int stripHeight = display.region(REGION_ALERT).size().height;
    ASSERT_GT(stripHeight, 10);
    const QImage& image = picture(display);
    // The strip's corners (full width) are red; the page above is blue.
    EXPECT_EQ(image.pixelColor(0, 149), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(199, 150 - stripHeight), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(0, 150 - stripHeight - 1), QColor(0, 0, 160));
    EXPECT_GT(countNear(image, Qt::white, QRect(0, 150 - stripHeight, 200, stripHeight)), 0) << "alert text";
}

TEST_F(ProjectorDisplayTest, ForegroundImageReplacesHeaderFooterAndBodyButNotTheAlert)
{
    const VLString logo = writeSolidImage(m_folder.filePath(QStringLiteral("logo.png")), 40, 40, Qt::green);
    ProjectorDisplay display;
    setUpPage(display);
    display.setRegionText(VLString("Header"), REGION_HEADER);
    display.setRegionText(VLString("Body text here"), REGION_BODY);
    display.setRegionText(VLString("Footer"), REGION_FOOTER);
    display.status().setDisplayFont(REGION_ALERT, font(12, kRed, kRed));
    display.setRegionText(VLString("Alert"), REGION_ALERT);
    display.update();
    EXPECT_GT(countNear(picture(display), Qt::white), 50) << "text is drawn without the image";

    display.setForegroundImage(logo, IMAGE_MODE_FIT);
    display.update();
    const QImage& image = picture(display);
    EXPECT_EQ(countNear(image, Qt::white), 0) << "no header, footer or body";
    const int stripHeight = display.region(REGION_ALERT).size().height;
    EXPECT_EQ(image.pixelColor(5, 149), QColor(255, 0, 0)) << "the alert strip stays";
    // Fitted into the page above the strip and centred there.
    EXPECT_EQ(image.pixelColor(100, (150 - stripHeight) / 2), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(100, 0), QColor(0, 255, 0)) << "fitted to the page's height";

    display.clearForegroundImage();
    display.update();
    EXPECT_GT(countNear(picture(display), Qt::white), 50);
}

TEST_F(ProjectorDisplayTest, FrozenKeepsThePictureUntilUnfrozen)
{
    ProjectorDisplay display;
    setUpPage(display);
    display.update();
    const QImage before = picture(display).copy();
    display.status().setFlag(DS_FROZEN, true);
    display.setRegionText(VLString("New words"), REGION_BODY);
    display.update();
    EXPECT_EQ(picture(display), before);
    display.status().setFlag(DS_FROZEN, false);
    display.update();
    EXPECT_NE(picture(display), before);
    EXPECT_GT(countNear(picture(display), Qt::white), 20);
}

TEST_F(ProjectorDisplayTest, DrawsOutlineAndShadowInTheirColours)
{
    auto render = [&](uint32_t styles) {
        ProjectorDisplay display;
        setUpPage(display);
        DisplayFont body = font(40, kWhite);
        body.style(styles);
        body.colorOutline(RGB(255, 0, 0));
        body.outlineWidth(3);
        body.colorShadow(RGB(0, 255, 0));
        body.shadowXOffset(5);
        display.status().setDisplayFont(REGION_BODY, body);
        display.setRegionText(VLString("HOLY"), REGION_BODY);
        display.update();
        return picture(display).copy();
    };
    const QImage plain = render(0);
    const QImage outlined = render(DF_OUTLINE);
    const QImage shadowed = render(DF_SHADOW);
    EXPECT_EQ(countNear(plain, Qt::red), 0);
    EXPECT_EQ(countNear(plain, Qt::green), 0);
    EXPECT_GT(countNear(outlined, Qt::red), 30);
    EXPECT_GT(countNear(shadowed, Qt::green), 30);
    EXPECT_EQ(countNear(shadowed, Qt::red), 0);
}

TEST_F(ProjectorDisplayTest, HorizontalAlignmentMovesTheText)
{
    auto inkLeft = [&](int hAlign) {
        ProjectorDisplay display;
        setUpPage(display, 400, 100);
        DisplayFont body = font(20, kWhite);
        body.hAlign(hAlign);
        display.status().setDisplayFont(REGION_BODY, body);
        display.setRegionText(VLString("Amen"), REGION_BODY);
        display.update();
        const QImage& image = picture(display);
        for (int x = 0; x < image.width(); ++x) {
            if (countNear(image, Qt::white, QRect(x, 0, 1, image.height())) > 0)
                return x;
        }
        return -1;
    };
    const int left = inkLeft(0);
    const int centre = inkLeft(1);
    const int right = inkLeft(2);
    EXPECT_GE(left, ProjectorDisplay::kMargin);
    EXPECT_LT(left, ProjectorDisplay::kMargin + 10);
    EXPECT_GT(centre, 150);
    EXPECT_GT(right, 300);
}

TEST_F(ProjectorDisplayTest, AGiantFontSizeFromAMessageIsClampedAndRenders)
{
    DisplayStatus sent;
    DisplayFont body = font(1e9, kWhite);
    sent.setDisplayFont(REGION_BODY, body);
    sent.minimumSize(REGION_BODY, 1e9);
    sent.currentSize(REGION_BODY, 1e9);

    ProjectorDisplay display;
    display.setSize(320, 240);
    display.set(received(sent), true, true);
    display.setRegionText(VLString("Shine\nJesus\nshine"), REGION_BODY);
    display.update();
    EXPECT_EQ(display.status().displayFont(REGION_BODY).size(), beamcore::kMaxFontPoints);
    EXPECT_EQ(display.status().minimumSize(REGION_BODY), beamcore::kMaxFontPoints);
    EXPECT_LE(display.status().currentSize(REGION_BODY), beamcore::kMaxFontPoints);
    EXPECT_FALSE(display.changed());
}

TEST_F(ProjectorDisplayTest, ExtremeOutlineWidthsAndShadowOffsetsFromAMessageRender)
{
    // A peer's status may carry any 32-bit outline width and shadow offset.
    const int32_t values[] = {INT32_MAX, INT32_MIN, -1, 100000};
    for (const int32_t value : values) {
        DisplayStatus sent;
        DisplayFont body = font(30, kWhite);
        body.style(DF_OUTLINE | DF_SHADOW);
        body.outlineWidth(value);
        body.shadowXOffset(value);
        body.shadowYOffset(value);
        sent.setDisplayFont(REGION_BODY, body);
        sent.setDisplayFont(REGION_ALERT, body);
        sent.minimumSize(REGION_BODY, 8);

        ProjectorDisplay display;
        display.setSize(160, 120);
        display.set(received(sent), true, false);
        display.setRegionText(VLString("Amen"), REGION_BODY);
        display.setRegionText(VLString("Alert"), REGION_ALERT);
        display.update();
        EXPECT_FALSE(display.changed()) << value;
        EXPECT_EQ(display.backBuffer().size(), CSize(160, 120)) << value;
    }
}

TEST_F(ProjectorDisplayTest, APageColourOfNoneLeavesNothingOfTheLastPicture)
{
    // "none" may come as a page colour from a peer or the settings: the page must still be
    // painted over at every change, or the last text shows through the next one.
    ProjectorDisplay display;
    setUpPage(display, 200, 120);
    display.status().colorPageBackground(beamcore::kColorNone);
    display.setRegionText(VLString("HOLY"), REGION_BODY);
    display.update();
    ASSERT_GT(countNear(picture(display), Qt::white), 30);
    display.setRegionText(VLString(), REGION_BODY);
    display.update();
    EXPECT_EQ(countNear(picture(display), Qt::white), 0);
    EXPECT_EQ(picture(display).pixelColor(100, 60), QColor(Qt::black));
}

TEST_F(ProjectorDisplayTest, ShrinksTheBodyToFitBetweenHeaderAndFooter)
{
    ProjectorDisplay display;
    setUpPage(display, 400, 300);
    DisplayFont body = font(200, kWhite);
    display.status().setDisplayFont(REGION_BODY, body);
    display.status().minimumSize(REGION_BODY, 10);
    display.setRegionText(VLString("Amazing grace\nhow sweet\nthe sound"), REGION_BODY);
    display.setRegionText(VLString("Header"), REGION_HEADER);
    display.update();
    const double used = display.status().currentSize(REGION_BODY);
    EXPECT_LT(used, 60);
    EXPECT_GT(used, 10);
    const int header = display.region(REGION_HEADER).size().height;
    EXPECT_LE(display.region(REGION_BODY).size().height, 300 - header - 2 * ProjectorDisplay::kMargin);
}

// One line of the protocol's largest size in words of many scripts: Latin, Greek, Cyrillic,
// Hebrew, Arabic, Devanagari with its vowel signs, Thai, kana, CJK, Hangul, a letter with a
// combining mark and emoji of two units, joined ones among them.
VLString longLineOfManyScripts()
{
    static const char16_t* const words[] = {u"grace", u"χάρις", u"благодать", u"חסד", u"نعمة", u"कृपा", u"พระคุณ",
                                            u"グレース", u"恩典", u"은혜", u"e\u0301te", u"\U0001F64F\U0001F3FD",
                                            u"\U0001F468\u200D\U0001F469\u200D\U0001F467"};
    std::u16string text;
    for (size_t i = 0;; ++i) {
        const std::u16string word = words[i % std::size(words)];
        if (text.size() + word.size() + 1 > 131072)
            break;
        text += word + u' ';
    }
    return VLString(std::move(text));
}

TEST_F(ProjectorDisplayTest, ALongLineIsLaidOutOnlyAsFarAsItFillsThePage)
{
    // At 12 pt, the smallest the body may take, a 1920 x 1080 page shows some thousands of
    // these characters; the rest of the line is never shaped, whichever way the body is held.
    for (int vAlign : {0, 1, 2}) {
        ProjectorDisplay display;
        setUpPage(display, 1920, 1080);
        DisplayFont body = font(48, kWhite);
        body.vAlign(vAlign);
        display.status().setDisplayFont(REGION_BODY, body);
        display.status().minimumSize(REGION_BODY, 12);
        display.setRegionText(longLineOfManyScripts(), REGION_BODY);
        display.update();
        const beamcore::TextBlock& block = display.region(REGION_BODY).block();
        EXPECT_DOUBLE_EQ(display.status().currentSize(REGION_BODY), 12) << vAlign;
        ASSERT_TRUE(block.cut()) << vAlign;
        long long laidOut = 0;
        for (const beamcore::TextLine& line : block.lines()) {
            const std::u16string& units = line.text().utf16();
            laidOut += static_cast<long long>(units.size());
            // Cut where the text engine allows: no half of a pair, no mark or joined emoji
            // without what it joins.
            EXPECT_FALSE(QChar::isLowSurrogate(units.front())) << vAlign;
            EXPECT_FALSE(QChar::isHighSurrogate(units.back())) << vAlign;
            EXPECT_NE(units.front(), u'\u0301') << vAlign;
            EXPECT_NE(units.front(), u'\u200D') << vAlign;
            EXPECT_NE(units.back(), u'\u200D') << vAlign;
        }
        EXPECT_LT(laidOut, 30000) << vAlign;
        EXPECT_GE(block.size().height, 1080) << vAlign << ": the page is filled";
        const QImage& page = picture(display);
        EXPECT_GT(countNear(page, QColor(255, 255, 255), QRect(0, 0, 1920, 60)), 100) << vAlign;
        EXPECT_GT(countNear(page, QColor(255, 255, 255), QRect(0, 1020, 1920, 60)), 100) << vAlign;
    }
}

TEST_F(ProjectorDisplayTest, TheMeasurerCutsTextOnlyBetweenWhatIsDrawnAsOne)
{
    CDC cdc;
    XDC dc(&cdc);
    beamcore::XdcMeasurer measurer(dc);
    // "a", a family of three joined emoji (8 units), "e" with two marks, "b".
    const VLString text(std::u16string(u"a\U0001F468\u200D\U0001F469\u200D\U0001F467e\u0301\u0301b"));
    struct Case {
        int at;
        bool forward;
        int expected;
    } cases[] = {
        {0, true, 0},   {1, true, 1},   {2, true, 9},   {2, false, 1},  {4, true, 9},   {7, false, 1},
        {9, true, 9},   {10, true, 12}, {11, false, 9}, {12, false, 12}, {13, true, 13}, {99, true, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measurer.clusterBoundary(text, c.at, c.forward), c.expected) << c.at << (c.forward ? " on" : " back");
}

TEST_F(ProjectorDisplayTest, SizeChangesOnlyWhenItDiffersAndDrawFillsBlackWithoutAPicture)
{
    ProjectorDisplay display;
    QImage target(50, 40, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        CDC cdc(&painter);
        XDC dc(&cdc);
        display.draw(dc, CRect(0, 0, 50, 40));
    }
    EXPECT_EQ(target.pixelColor(25, 20), QColor(Qt::black));

    setUpPage(display, 100, 80);
    EXPECT_FALSE(display.changed());
    display.setSize(100, 80);
    EXPECT_FALSE(display.changed());
    display.setSize(0, 80);
    EXPECT_EQ(display.backBuffer().size(), CSize(100, 80)) << "a zero size renders nothing";
}

// The largest difference of a colour channel between two pictures averaged over 16 x 12 cells.
int cellDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.scaled(16, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage right = b.scaled(16, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int largest = 0;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QColor p = left.pixelColor(x, y), q = right.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue())});
        }
    }
    return largest;
}

TEST_F(ProjectorDisplayTest, APictureSizeShowsThePageLaidOutAtTheDisplaySizeScaledDown)
{
    const VLString logo = writeSolidImage(m_folder.filePath(QStringLiteral("logo.png")), 300, 100, Qt::green);
    const VLString tile = writeSolidImage(m_folder.filePath(QStringLiteral("tile.png")), 64, 64, Qt::darkRed);
    struct Case {
        const char* name;
        void (*dress)(ProjectorDisplay&, const VLString& logo, const VLString& tile);
    };
    const Case cases[] = {
        {"texts and alert", [](ProjectorDisplay& d, const VLString&, const VLString&) {
             d.setRegionText(VLString("HEADER LINE"), REGION_HEADER);
             d.setRegionText(VLString("MMMM WWWW\nHHHH MMMM"), REGION_BODY);
             d.setRegionText(VLString("ALERT TEXT"), REGION_ALERT);
         }},
        {"foreground over a tiled background", [](ProjectorDisplay& d, const VLString& logo, const VLString& tile) {
             d.setRegionText(VLString("ALERT TEXT"), REGION_ALERT);
             d.setBackgroundImage(tile, IMAGE_MODE_TILE);
             d.setForegroundImage(logo, IMAGE_MODE_FIT);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectorDisplay full;
        setUpPage(full, 1280, 720);
        c.dress(full, logo, tile);
        full.update();
        const QImage expected =
            picture(full).scaled(320, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

        ProjectorDisplay preview;
        preview.setPictureSize(320, 400); // the largest 16:9 picture inside
        setUpPage(preview, 1280, 720);
        c.dress(preview, logo, tile);
        preview.update();
        EXPECT_EQ(preview.pictureSize(), CSize(320, 180));
        EXPECT_EQ(picture(preview).size(), QSize(320, 180));
        EXPECT_LE(preview.preparedBackground().size().cx, 320) << "no picture of the display's size";
        EXPECT_LE(preview.preparedForeground().size().cx, 320);
        EXPECT_LE(cellDifference(picture(preview), expected), 24);
        // Which tells the page from a bare one.
        QImage bare(expected.size(), expected.format());
        bare.fill(QColor(0, 0, 160));
        EXPECT_GT(cellDifference(expected, bare), 60);
    }

    // Without a picture size the picture is the display's size; a size of 0 x 0 goes back to it.
    ProjectorDisplay display;
    setUpPage(display, 640, 480);
    EXPECT_EQ(display.pictureSize(), CSize(640, 480));
    display.setPictureSize(100, 100);
    EXPECT_EQ(display.pictureSize(), CSize(100, 75));
    display.setPictureSize(0, 0);
    EXPECT_EQ(display.pictureSize(), CSize(640, 480));
}

} // namespace
