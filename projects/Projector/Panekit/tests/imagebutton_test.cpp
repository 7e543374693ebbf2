// Image buttons: the state index, state images from files written by the test, refused state
// indexes, sizes, the grey disabled copy, and drawing every state at the common size.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <desktop/testing/qtapptest.h>

#include <Panekit/pkimagebutton.h>

#include "../internal/textmeasure.h"
#include "paintprobe.h"

namespace {

using pktest::Canvas;

// Writes small one-colour pictures into a temporary folder, gives them to image buttons and checks
// which picture fills which of the eight state slots, how large the button becomes and what it
// paints. Sizes and colours are chosen to tell the pictures apart, so a size or a pixel is enough
// to show which file was used. The state number ties it together: buttonState turns the button's
// flags into a slot, and drawing takes the picture from that slot or falls back on the normal one.
class ImageButton : public desktop::testing::QtAppTest {
protected:
    // Each test gets a fixture of its own, so files written by one test are never picked up by
    // another; the folder is removed with the fixture.
    QTemporaryDir dir;

    vell::VLString folder() const { return vell::VLString(dir.path().toStdString()); }
    /* Writes a picture of one colour; returns its path. */
    vell::VLString write(const QString& name, QSize size, QColor color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = QDir(dir.path()).filePath(name);
        // Qt chooses the encoder from the file name's extension, so the same helper writes both
        // PNG and JPEG.
        EXPECT_TRUE(image.save(path));
        return vell::VLString(path.toStdString());
    }
    /* A one-pixel red GIF (Qt reads GIF but does not write it). */
    void writeRedGif(const QString& name)
    {
        static const unsigned char gif[] = {
            'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, ',', 0, 0, 0, 0,
            1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(gif), sizeof gif);
    }
};

// Disabled wins over everything and gives 0. Otherwise normal, over and pressed give 1, 2 and 3,
// pressed beating over, and selected adds 4: selected with the pointer over it is 2 + 4 = 6. No
// combination gives 4.
TEST_F(ImageButton, StateIndexTable)
{
    struct Case {
        bool disabled, selected, pressed, over;
        int state;
    };
    const Case cases[] = {
        {false, false, false, false, 1}, {false, false, false, true, 2}, {false, false, true, false, 3},
        {false, false, true, true, 3},   {false, true, false, false, 5}, {false, true, false, true, 6},
        {false, true, true, false, 7},   {false, true, true, true, 7},   {true, false, false, false, 0},
        {true, true, false, false, 0},   {true, true, true, true, 0},    {true, false, true, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pk::buttonState(c.disabled, c.selected, c.pressed, c.over), c.state)
            << c.disabled << c.selected << c.pressed << c.over;
    }
}

TEST_F(ImageButton, StatesOutsideTheEightAreRefused)
{
    PKImageButton button(1, nullptr);
    const vell::VLString file = write(QStringLiteral("one.png"), QSize(10, 10), Qt::red);
    // One value just below the range, one just above it and one far outside; the setters ignore
    // them and image() answers null for them.
    for (int state : {-1, 8, 100}) {
        button.setButtonImage(state, file);
        button.setButtonTextColor(state, 0x123456);
        EXPECT_EQ(button.image(state), nullptr);
    }
    EXPECT_EQ(button.imageSize(), CSize(0, 0));
    // Colours start at 0, so any other value would mean that a refused index had been written into
    // a real slot.
    for (int state = 0; state < 8; ++state)
        EXPECT_EQ(button.textColor(state), 0u);

    button.setButtonTextColors(vell::VLIntegerArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(button.textColor(7), 8u) << "only the first eight are taken";
    button.setButtonTextColors(vell::VLIntegerArray{11, 12});
    EXPECT_EQ(button.textColor(1), 12u);
    EXPECT_EQ(button.textColor(2), 3u) << "states past the array keep their colours";
}

TEST_F(ImageButton, LoadsStateFilesAndTheLastExtensionWins)
{
    // Three files for the same state, each with its own size, so the size of the loaded image
    // tells which one won.
    write(QStringLiteral("play-normal.png"), QSize(20, 10), Qt::blue);
    write(QStringLiteral("play-normal.jpg"), QSize(12, 12), Qt::green);
    writeRedGif(QStringLiteral("play-normal.gif"));
    write(QStringLiteral("play-over.jpg"), QSize(30, 8), Qt::green);
    write(QStringLiteral("play-selected-pressed.png"), QSize(5, 40), Qt::green);

    PKImageButton button(1, nullptr);
    button.loadImages(folder(), vell::VLString("play"));
    ASSERT_NE(button.image(1), nullptr);
    EXPECT_EQ(button.image(1)->getImageSize(), CSize(1, 1)) << "the GIF over the JPEG over the PNG";
    EXPECT_EQ(button.image(1)->image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(button.image(0), nullptr) << "states without a file keep their empty slot";
    EXPECT_NE(button.image(2), nullptr);
    // The width comes from the 30 x 8 over image and the height from the 5 x 40 selected-pressed
    // one. The normal image counts with the size of the GIF that won, not of the PNG it replaced.
    EXPECT_EQ(button.imageSize(), CSize(30, 40)) << "the largest width and height of different images";
    // The button is one pixel higher than its images, even without a caption.
    EXPECT_EQ(button.size(), CSize(30, 41));
    EXPECT_EQ(button.getMinSize(), CSize(30, 41));

    button.setButtonImage(3, vell::VLString("/nonexistent/picture.png"));
    ASSERT_NE(button.image(3), nullptr);
    // The slot holds an image object even though loading failed, so a null check alone does not
    // tell whether there is a picture to draw.
    EXPECT_FALSE(button.image(3)->isLoaded()) << "a file that does not load leaves an empty image";
}

TEST_F(ImageButton, CaptionSizesTheButton)
{
    const GFont font(vell::VLString("Arial"), 6, 0, 0);
    const vell::VLString caption("Play");
    const CSize text = pk::measureText(font, caption);
    // Without this, a font that measured nothing would let the size checks below pass with zero
    // widths.
    ASSERT_GT(text.cx, 0);

    PKImageButton plain(1, nullptr);
    plain.setButtonText(caption);
    EXPECT_EQ(plain.textSize(), text) << "the default caption face is Arial 6 pt";
    EXPECT_EQ(plain.size(), CSize(text.cx, text.cy + 1)) << "no images: as wide as the text, one higher";

    write(QStringLiteral("wide-normal.png"), QSize(200, 20), Qt::blue);
    PKImageButton built(7, folder(), vell::VLString("wide"), caption, font, vell::VLIntegerArray{0xFF}, nullptr);
    // The caption sits below the image: 20 for the picture, then the text height, then the extra
    // pixel. The width stays 200 because the picture is wider than the text.
    EXPECT_EQ(built.size(), CSize(200, 20 + text.cy + 1));
    EXPECT_EQ(built.textColor(0), 0xFFu);
    EXPECT_EQ(built.caption(), caption);

    PKImageButton copy(built);
    EXPECT_NE(copy.image(1), built.image(1)) << "a copy owns images of its own";
    EXPECT_EQ(copy.size(), built.size());
}

TEST_F(ImageButton, DrawsEachStateAtTheCommonSizeAndGreysTheDisabledNormal)
{
    write(QStringLiteral("b-normal.png"), QSize(20, 10), Qt::red);
    write(QStringLiteral("b-over.png"), QSize(30, 8), Qt::green);
    PKImageButton button(1, nullptr);
    button.loadImages(folder(), vell::VLString("b"));
    // Set after loading, because loading the images changes the button's size. A rectangle of 50,
    // wider than the 30-pixel image box, makes the centring visible.
    button.setPositionAndSize(10, 10, 50, 11, false);

    // Paints on a fresh canvas each time, so nothing from an earlier state shows through. The copy
    // is needed because the canvas is gone when the lambda returns.
    auto draw = [&] {
        Canvas canvas(80, 40);
        button.onDraw(*canvas.xdc);
        return canvas.finish().copy();
    };
    // The image box: 30 x 10, centred in the 50-pixel rectangle, at its top.
    QImage image = draw();
    // The box starts at x = 10 + (50 - 30) / 2 = 20 and covers x 20 to 49 and y 10 to 19. The
    // normal image is just 20 wide, so red at x = 49 shows that it was stretched.
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::red)) << "normal, stretched to the box";
    EXPECT_EQ(image.pixelColor(49, 19), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(19, 15), QColor(Qt::white)) << "outside the box";

    button.onMouseEnter();
    image = draw();
    EXPECT_EQ(image.pixelColor(49, 19), QColor(Qt::green)) << "the smaller over image stretched to the box";

    button.onLeftMouseButton(1, CPoint(20, 12));
    image = draw();
    // The pressed state comes before the over state, and its empty slot falls back on the normal
    // image, not on the green over image.
    EXPECT_EQ(image.pixelColor(30, 15), QColor(Qt::red)) << "no pressed image: the normal one";

    button.select(true, false);
    button.disable(true, false);
    image = draw();
    // The grey of pure red is its weight 0.30 times 255, cut to 76; the tolerance of 2 leaves room
    // for rounding.
    const int grey = int(0.30 * 255);
    EXPECT_NEAR(image.pixelColor(30, 15).red(), grey, 2) << "disabled and selected: the grey normal image";
    EXPECT_EQ(image.pixelColor(30, 15).red(), image.pixelColor(30, 15).green());
    // No file was written for the disabled state, so the image in slot 0 can only be the grey copy
    // made from the normal image while drawing.
    ASSERT_NE(button.image(0), nullptr) << "the grey copy is kept";
    EXPECT_EQ(button.image(4), nullptr) << "state 4 is never drawn";
}

} // namespace
