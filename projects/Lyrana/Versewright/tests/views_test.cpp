// The dialog-bar image button (which file wins, the grey stand-in for a missing disabled
// image, the hover image) and the caret's blinking.
#include "editortesthelpers.h"

#include <Versewright/views/imagebutton.h>
#include <Versewright/views/textcursor.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace editortest {
namespace {

using vell::VLString;

void saveImage(const TempFolder& folder, const std::string& name, QColor colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString((folder.path() / name).string())));
}

// A 1 x 1 GIF whose one pixel is pure blue (Qt reads GIF but does not write it).
void saveBlueGif(const TempFolder& folder, const std::string& name)
{
    const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    writeBytes(VLString((folder.path() / name).string()), std::string(reinterpret_cast<const char*>(gif), sizeof gif));
}

// The top left pixel of the image area, centred in a 20 x 20 button for 4 x 4 images.
QRgb centre(CImageButton& button)
{
    return button.grab().toImage().pixel(8, 8) & 0xFFFFFF;
}

TEST(ImageButton, LastExtensionWinsAndMissingImagesFallBack)
{
    desktop::ensureOffscreenApplication();
    TempFolder folder;
    saveImage(folder, "key-up-normal.png", Qt::red);
    saveImage(folder, "key-up-normal.jpg", Qt::green);
    saveBlueGif(folder, "key-up-normal.gif");
    saveImage(folder, "key-up-over.png", QColor(200, 40, 40));
    saveImage(folder, "other-normal.png", QColor(200, 40, 40));

    CImageButton button;
    button.resize(20, 20);
    button.loadImages(VLString(folder.path().string()), VLString(u"key-up"));
    EXPECT_EQ(centre(button), 0x0000FFu); // ".gif" over ".jpg" over ".png"
    EXPECT_EQ(button.imageSize(), QSize(4, 4)); // the largest image loaded
    EXPECT_FALSE(button.image(CImageButton::Disabled).isLoaded());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(button.chosenSlot(), CImageButton::Over);
    EXPECT_EQ(centre(button), 0xC82828u);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.chosenSlot(), CImageButton::Normal);

    // Selected without a selected image: the normal one stands in.
    button.setSelected(true);
    EXPECT_EQ(button.chosenSlot(), CImageButton::SelectedNormal);
    EXPECT_EQ(centre(button), 0x0000FFu);

    // Disabled without a disabled image: a grey copy of the normal image.
    CImageButton grey;
    grey.resize(20, 20);
    grey.loadImages(VLString(folder.path().string()), VLString(u"other"));
    grey.setEnabled(false);
    const QRgb pixel = centre(grey);
    EXPECT_EQ(qRed(pixel), qGreen(pixel));
    EXPECT_EQ(qGreen(pixel), qBlue(pixel));
    EXPECT_EQ(qRed(pixel), (200 * 30 + 40 * 59 + 40 * 11) / 100);

    // No image at all: only the face colour, and nothing loaded.
    CImageButton empty;
    empty.loadImages(VLString(folder.path().string()), VLString(u"missing"));
    EXPECT_FALSE(empty.image(CImageButton::Normal).isLoaded());
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
}

TEST(Caret, DrawnAfterEveryMoveThenBlinks)
{
    desktop::ensureOffscreenApplication();
    QWidget view;
    view.resize(200, 100);
    TextCursor caret(&view);
    view.show();
    caret.moveTo(30, 12, 18, true);
    EXPECT_EQ(caret.geometry(), QRect(30, 12, 1, 18));
    EXPECT_TRUE(caret.isVisible());
    EXPECT_TRUE(caret.visiblePhase());
    EXPECT_TRUE(caret.isBlinking());
    EXPECT_EQ(caret.grab().toImage().pixel(0, 5) & 0xFFFFFF, 0x000000u);

    // After one blink period the caret is in its hidden phase; a move shows it again at once.
    EXPECT_TRUE(desktop::processEventsUntil([&caret] { return !caret.visiblePhase(); }, 10000));
    EXPECT_EQ(caret.grab().toImage().pixel(0, 5) & 0xFFFFFF, 0xFFFFFFu);
    caret.moveTo(40, 12, 18, true);
    EXPECT_TRUE(caret.visiblePhase());
    caret.moveTo(40, 12, 18, false);
    EXPECT_FALSE(caret.isVisible());

    caret.close();
    EXPECT_FALSE(caret.isBlinking());
}

} // namespace
} // namespace editortest
