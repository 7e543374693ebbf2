// Display objects without a projector: the preview and its filter, clicks on the control bars,
// playlist copies and snapshots, and drawing in the list views.
#include "presentertestsupport.h"

#include <Presenter/models/mediaobjects.h>
#include <Presenter/models/textobjects.h>

#include <BeamcoreUi/projectordisplay.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/testing/qtapptest.h>

#include <QPainter>

using namespace presenter;
using presentertest::FakePresenter;
using vell::VLString;

namespace {

// Checks display objects without any connection: they are previewed into a ProjectorDisplay, or
// drawn into a QImage through the CDC and XDC wrappers, and the resulting texts, colours, pixels
// and return values are compared. The fixture's FakePresenter supplies the display formats and the
// media and slide show states, which tests change to steer the outcome. Previews go through a
// snapshot, which carries its own resolved format. Control bars have to be drawn before they are
// clicked, since drawing is where they get the presenter's state.
VLString regionText(const ProjectorDisplay& display, int region)
{
    VLString text;
    // Lines are joined without a separator, so a text of several lines comes back run together;
    // the texts compared through this are single lines.
    for (const auto& line : display.region(region).block().lines())
        text += line.text();
    return text;
}

class DisplayObjectTest : public desktop::testing::QtAppTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    VLString png(const char* name, QColor colour, int width = 8, int height = 8)
    {
        return presentertest::writePng(m_folder, name, colour, width, height);
    }
    // A preview showing old texts in every region.
    void fill(ProjectorDisplay& display)
    {
        // The old text tells a region the preview left alone ("old") from one it emptied ("").
        for (int region : {REGION_BODY, REGION_HEADER, REGION_FOOTER})
            display.setRegionText(VLString("old"), region);
    }
    // A snapshot, as the display threads preview it.
    void preview(const DisplayObject& object, ProjectorDisplay& display, int32_t filter)
    {
        // The snapshot takes its format from the configuration at this moment, so a test has to
        // set a format before calling this.
        DisplayObjectRef snapshot(object.snapshot(app.displayConfig()));
        EXPECT_TRUE(snapshot->preview(display, filter));
    }

    QTemporaryDir m_folder;
    FakePresenter app;
};

// First the region texts case by case, each on a new display, then styles and pictures on one
// display whose state carries over from step to step.
TEST_F(DisplayObjectTest, PreviewLeavesOutWhatTheFilterNames)
{
    const CachedImageRef icon = theImageMgr.add(png("icon.png", Qt::yellow));
    DisplayObjectRef text(new TextDisplayObject({}, kFormatBible, VLString("Verse"), VLString("Head"), VLString("Foot")));
    DisplayObjectRef cleared(new NoTextDisplayObject());
    DisplayObjectRef media(new MediaDisplayObject({}, VLString("clip.mp4"), icon));
    DisplayObjectRef page(new WebpageDisplayObject({}, VLString("https://example.org/"), icon));
    const int32_t headerAndFooter = kFilterHeaders | kFilterFooters;
    const struct {
        const char* name;
        DisplayObject* object;
        int32_t filter;
        const char *body, *header, *footer;
    } cases[] = {
        {"text", text.get(), 0, "Verse", "Head", "Foot"},
        {"text, header and footer filtered", text.get(), headerAndFooter, "Verse", "old", "old"},
        {"cleared text", cleared.get(), 0, "", "", ""},
        {"cleared text, filter not consulted", cleared.get(), headerAndFooter, "", "", ""},
        {"media", media.get(), 0, "", "", ""},
        {"media, header and footer filtered", media.get(), headerAndFooter, "", "old", "old"},
        {"web page, header and footer filtered", page.get(), headerAndFooter, "", "old", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new display for each case, so that a text left by the case before cannot pass for this
        // one's result.
        ProjectorDisplay display;
        fill(display);
        preview(*c.object, display, c.filter);
        EXPECT_EQ(regionText(display, REGION_BODY), VLString(c.body));
        EXPECT_EQ(regionText(display, REGION_HEADER), VLString(c.header));
        EXPECT_EQ(regionText(display, REGION_FOOTER), VLString(c.footer));
    }

    // Text: the format's font and page colour unless filtered.
    ProjectorDisplay display;
    // The filtered preview has to come first: after an unfiltered one the display would already
    // hold the 36 point font and the green page, and the two inequalities would fail.
    preview(*text, display, kFilterTextStyles | kFilterBackgroundColors);
    EXPECT_NE(display.status().displayFont(REGION_BODY).size(), 36.0);
    EXPECT_NE(display.status().colorPageBackground(), 0x00A000u);
    preview(*text, display, 0);
    EXPECT_EQ(display.status().displayFont(REGION_BODY).size(), 36.0);
    EXPECT_EQ(display.status().colorPageBackground(), 0x00A000u);

    // Media: the icon in place of the pictures; none when media is filtered (the renderer keeps
    // a mode only with an image).
    preview(*media, display, 0);
    // Compares the image references, so the display must hold the very icon the object was given,
    // not an equal picture.
    EXPECT_EQ(display.getForegroundImage(), icon);
    EXPECT_EQ(display.getForegroundImageMode(), 1);
    preview(*media, display, kFilterMedia);
    EXPECT_EQ(display.getForegroundImage(), nullptr);
    preview(*page, display, 0);
    EXPECT_EQ(display.getForegroundImage(), icon);
    // The web page's icon is still showing here. With images filtered the text leaves it in place;
    // the unfiltered preview after it removes it.
    preview(*text, display, kFilterImages);
    EXPECT_EQ(display.getForegroundImage(), icon);
    preview(*text, display, 0);
    EXPECT_EQ(display.getForegroundImage(), nullptr);
}

// Each case sets the state, draws the bar, clicks the middle of one button and looks at the
// command left pending.
TEST_F(DisplayObjectTest, ClicksOnTheControlBars)
{
    QImage image = desktop::newImage(QSize(400, 40));
    QPainter painter(&image);
    CDC cdc(&painter);
    XDC dc(&cdc);
    const CRect row(0, 0, 400, 40);
    // Finds a button by its image number, which also tells enabled from disabled: in the pairs
    // used below the disabled image is the enabled one plus 10, such as play 29 and 39, or stop 30
    // and 40.
    auto centreOf = [](const ControlBarDisplayObject& object, int id) {
        for (const auto& [rect, image] : object.buttons())
            if (image == id)
                return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        ADD_FAILURE() << "no button " << id;
        // The failure recorded above does not stop the test, so a point outside the row is
        // returned, where the click can hit no button.
        return CPoint(-100, -100);
    };
    const struct {
        const char* name;
        int kind;
        int state; // media state, or slide show open
        int image;
        int command; // 0: swallowed
    } cases[] = {
        {"media playing: reverse", kKindMedia, kMediaPlaying, 26, 5},
        {"media playing: previous", kKindMedia, kMediaPlaying, 28, 7},
        {"media playing: stop", kKindMedia, kMediaPlaying, 30, 3},
        {"media playing: pause", kKindMedia, kMediaPlaying, 31, 2},
        {"media playing: play disabled", kKindMedia, kMediaPlaying, 39, 0},
        {"media playing: next", kKindMedia, kMediaPlaying, 27, 6},
        {"media playing: forward", kKindMedia, kMediaPlaying, 25, 4},
        {"media ended: play", kKindMedia, kMediaEnded, 29, 1},
        {"media ended: pause disabled", kKindMedia, kMediaEnded, 41, 0},
        {"media ended: stop", kKindMedia, kMediaEnded, 30, 3},
        {"media stopped: play", kKindMedia, kMediaNone, 29, 1},
        {"media stopped: stop disabled", kKindMedia, kMediaNone, 40, 0},
        {"show closed: open", kKindSlideShow, 0, 29, 1},
        {"show closed: next disabled", kKindSlideShow, 0, 37, 0},
        {"show open: next", kKindSlideShow, 1, 27, 3},
        {"show open: previous", kKindSlideShow, 1, 28, 4},
        {"show open: close", kKindSlideShow, 1, 30, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One column feeds both fakes, so a media case sets the slide show flag as well; a slide
        // show case uses 0 for closed and 1 for open.
        app.mediaStateValue = c.state;
        app.slideShowOpenValue = c.state != 0;
        DisplayObjectRef ref(c.kind == kKindMedia
                                 ? static_cast<DisplayObject*>(new MediaDisplayObject({}, VLString("a.mp4"), nullptr))
                                 : new PowerpointDisplayObject({}, VLString("a.odp"), nullptr));
        auto& object = static_cast<ControlBarDisplayObject&>(*ref);
        // click is not given the presenter, so this draw must precede it: it hands over the state
        // and lays out the buttons that centreOf searches.
        EXPECT_EQ(object.draw(app, kViewLive, dc, row, kNoColor, kNoColor), ControlBarDisplayObject::kBarHeight);
        // click returns true when it swallows the click. Pause while playing (image 31) returns
        // false and leaves command 2 pending; disabled play (39) returns true and leaves 0.
        EXPECT_EQ(object.click(centreOf(object, c.image)), c.command == 0);
        EXPECT_EQ(object.pendingCommand(), c.command);
        // A click beside every button swallows and forgets the command.
        EXPECT_TRUE(object.click(CPoint(2, 10)));
        EXPECT_EQ(object.pendingCommand(), 0);
    }
    // An object without a control bar does not swallow clicks.
    DisplayObjectRef text(new TextDisplayObject({}, kFormatSong, VLString("x"), {}, {}));
    EXPECT_FALSE(text->click(CPoint(1, 1)));
}

// Tells the two kinds of copy apart: a playlist copy keeps the object's own settings but drops the
// given transition and any pending command, while a snapshot keeps both and freezes the format.
TEST_F(DisplayObjectTest, PlaylistCopiesAndSnapshots)
{
    const DisplayTransition given(1, 300);
    // The raw pointer serves the later edits through the concrete type; originalRef holds the
    // object for the rest of the test.
    auto* original = new TextDisplayObject({}, kFormatSong, VLString("Body"), VLString("H"), VLString("F"), &given);
    DisplayObjectRef originalRef(original);
    DisplayFont own;
    own.name(VLString("Times New Roman"));
    original->setOwnFont(own);
    original->setOwnTransition(DisplayTransition(1, 800));
    original->setBackgroundColor(0x010203);

    DisplayObjectRef copy(original->playlistCopy({}));
    auto& text = static_cast<TextDisplayObject&>(*copy);
    EXPECT_FALSE(text.givenTransition().has_value());
    EXPECT_TRUE(text.hasOwnFont());
    EXPECT_EQ(text.ownFont(), own);
    EXPECT_EQ(text.ownTransition(), DisplayTransition(1, 800));
    EXPECT_EQ(text.backgroundColor(), 0x010203u);
    EXPECT_EQ(text.body(), VLString("Body"));
    EXPECT_FALSE(text.isSnapshot());

    // The snapshot keeps the given transition and the resolved format, whatever is edited later.
    original->clearOwnTransition();
    // With its own font and transition gone, the object falls back to the format's font and the
    // given transition, and that is what the snapshot must freeze. Its own page colour stays set.
    original->clearOwnFont();
    DisplayObjectRef snapshot(original->snapshot(app.displayConfig()));
    EXPECT_TRUE(snapshot->isSnapshot());
    EXPECT_EQ(snapshot->givenTransition(), given);
    original->setBackgroundColor(0x445566);
    original->setOwnTransition(DisplayTransition(0, 1));
    DisplayFormat song = app.displayConfig().format(kFormatSong);
    song.font.name(VLString("Courier"));
    app.displayConfig().setFormat(kFormatSong, song);
    const EffectiveFormat& frozen = snapshot->effective();
    // The original now has its own transition (0, 1), yet the snapshot still answers with the
    // given (1, 300) it resolved earlier.
    EXPECT_EQ(frozen.transition, given);
    EXPECT_EQ(frozen.pageColor, 0x010203u);
    EXPECT_EQ(frozen.font.name(), VLString("Arial"));
    // Both calls get the same changed configuration: the snapshot answers from its frozen format,
    // Arial, the original from the new one, Courier.
    EXPECT_EQ(snapshot->effectiveFormat(app.displayConfig()).font.name(), VLString("Arial"));
    EXPECT_EQ(original->effectiveFormat(app.displayConfig()).font.name(), VLString("Courier"));

    // Media: the copy has no pending command, the snapshot keeps it.
    auto* media = new MediaDisplayObject({}, VLString("a.mp4"), nullptr, &given);
    DisplayObjectRef mediaRef(media);
    QImage image = desktop::newImage(QSize(300, 30));
    QPainter painter(&image);
    CDC cdc(&painter);
    XDC dc(&cdc);
    app.mediaStateValue = kMediaPlaying;
    media->draw(app, kViewLive, dc, CRect(0, 0, 300, 30), kNoColor, kNoColor);
    // One pixel inside the first button from the left, which is reverse while media plays: command
    // 5, and false because the click is not swallowed.
    ASSERT_FALSE(media->click(CPoint(media->buttons().front().first.left + 1, 10)));
    DisplayObjectRef mediaSnapshot(media->snapshot(app.displayConfig()));
    DisplayObjectRef mediaCopy(media->playlistCopy({}));
    EXPECT_EQ(static_cast<MediaDisplayObject&>(*mediaSnapshot).pendingCommand(), 5);
    EXPECT_EQ(static_cast<MediaDisplayObject&>(*mediaCopy).pendingCommand(), 0);
    EXPECT_FALSE(mediaCopy->givenTransition().has_value());
    // A later click changes the item's object, not the queued snapshot.
    media->click(CPoint(-5, -5));
    // The click at (-5, -5) lies outside every button and so drops the command on the item's
    // object; the snapshot has its own copy and still holds 5.
    EXPECT_EQ(static_cast<MediaDisplayObject&>(*mediaSnapshot).pendingCommand(), 5);
}

// Rows are drawn into one image at separate heights, so that single pixels can be checked
// afterwards: the short text from 0, the long one from 40, the media bar from 150.
TEST_F(DisplayObjectTest, DrawHeightsAndTheSampleBox)
{
    QImage image = desktop::newImage(QSize(300, 200));
    image.fill(Qt::white);
    {
        // Painter and wrappers live in this inner block, so painting has ended before the pixels
        // are read.
        QPainter painter(&image);
        CDC cdc(&painter);
        XDC dc(&cdc);
        DisplayObjectRef media(new MediaDisplayObject({}, VLString("a.mp4"), nullptr));
        // A control bar takes no room in the selected item view, whatever the row's size; in the
        // live view it is 20 high.
        EXPECT_EQ(media->draw(app, kViewSelectedItem, dc, CRect(0, 0, 300, 100), kNoColor, kNoColor), 0);
        EXPECT_EQ(media->draw(app, kViewLive, dc, CRect(0, 150, 300, 200), kNoColor, kNoColor), 20);
        EXPECT_EQ(static_cast<ControlBarDisplayObject&>(*media).buttons().size(), 7u);
        DisplayObjectRef show(new PowerpointDisplayObject({}, VLString("a.odp"), nullptr));
        EXPECT_EQ(show->draw(app, kViewSelectedItem, dc, CRect(0, 0, 300, 100), kNoColor, kNoColor), 0);

        DisplayObjectRef shortText(new TextDisplayObject({}, kFormatSong, VLString("One"), {}, {}));
        // The result is the height used, not the row's: one line takes 34 of the 100 offered.
        EXPECT_EQ(shortText->draw(app, kViewLive, dc, CRect(0, 0, 300, 100), 0, 0xFFFFFF), 34);
        DisplayObjectRef longText(new TextDisplayObject(
            {}, kFormatBible, VLString("One line\nTwo lines\nThree lines\nFour lines\nFive lines"), {}, {}));
        const int height = longText->draw(app, kViewSelectedItem, dc, CRect(0, 40, 300, 200), 0, 0xFFFFFF);
        EXPECT_GT(height, 34);
        // The drawn rectangle starts at the row's top, 40, and ends after the height used instead
        // of at the row's bottom, 200.
        EXPECT_EQ(longText->drawnRect(), CRect(0, 40, 300, 40 + height));
    }
    // The sample boxes: the song format's page colour (0xA00000, blue) and the bible's (green),
    // framed in grey.
    EXPECT_EQ(image.pixelColor(300 - 30, 4), QColor(0, 0, 0xA0));
    EXPECT_EQ(image.pixelColor(300 - 33, 1), QColor(0x64, 0x64, 0x64));
    // Four pixels below the second text's top at 40, the same offset as the blue sample at y 4 in
    // the first row.
    EXPECT_EQ(image.pixelColor(300 - 30, 44), QColor(0, 0xA0, 0));
    EXPECT_EQ(image.pixelColor(300 - 36, 4), QColor(Qt::white)); // beside the box: the row's fill
    // The media bar.
    EXPECT_EQ(image.pixelColor(2, 160), QColor(0x64, 0x64, 0x64));
}

TEST_F(DisplayObjectTest, ImagesDrawFittedAndCentred)
{
    QImage canvas = desktop::newImage(QSize(200, 100));
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    CDC cdc(&painter);
    XDC dc(&cdc);
    DisplayObjectRef square(new ImageDisplayObject({}, 0, theImageMgr.add(png("square.png", Qt::red, 20, 20))));
    EXPECT_EQ(square->draw(app, kViewLive, dc, CRect(0, 0, 200, 100), kNoColor, kNoColor), 100);
    // The 20 x 20 picture may grow 10 times in width but 5 times in height, so 5 applies: 100 x
    // 100, with (200 - 100) / 2 = 50 left free on each side.
    EXPECT_EQ(square->drawnRect(), CRect(50, 0, 150, 100));
    DisplayObjectRef none(new ImageDisplayObject({}, 0, nullptr));
    // Without a picture the object still draws and takes the full height of the row.
    EXPECT_EQ(none->draw(app, kViewLive, dc, CRect(0, 0, 200, 60), kNoColor, kNoColor), 60);
}

} // namespace
