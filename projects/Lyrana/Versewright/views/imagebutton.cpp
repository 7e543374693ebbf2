// Loading the state images of a dialog-bar button and drawing the one its state asks for.
#include "imagebutton.h"

#include <Trellis/xdc.h>
#include <desktop/dc.h>

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace versewright {

namespace {

// Fills one image slot per button state from files and paints the slot that the state selects.
// loadImages and setCaption each update a measurement, the common image size and the caption
// width, and sizeHint combines the two into the size offered to layouts. Hover, selection and Qt's
// own down and enabled flags feed chosenSlot, which paintEvent asks anew on every paint, so a
// state change needs no more than update(). The suffixes stand in the order of the Slot enum,
// because the slot number is the index.
const char16_t* const kSuffixes[CImageButton::kSlotCount] = {
    u"-disabled", u"-normal", u"-over", u"-pressed", u"-selected-disabled", u"-selected-normal",
    u"-selected-over", u"-selected-pressed"};
const char16_t* const kExtensions[] = {u".png", u".jpg", u".gif"};
// Room either side of a caption, so that neighbouring captions do not run together.
constexpr int kCaptionMargin = 3;

} // namespace

CImageButton::CImageButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
}

void CImageButton::loadImages(const vell::VLString& folder, const vell::VLString& baseName)
{
    // The separator is added just when it is missing: "res" and "res/" both give
    // "res/ok-normal.png" for the base name "ok", and an empty folder leaves the base name alone.
    vell::VLString prefix = folder;
    if (!prefix.isEmpty() && !prefix.endsWith(vell::VLString(u"/")))
        prefix += u'/';
    prefix += baseName;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        for (const char16_t* extension : kExtensions) {
            const vell::VLString path = prefix + vell::VLString(kSuffixes[slot]) + vell::VLString(extension);
            if (!QFileInfo::exists(QString::fromStdU16String(path.utf16())))
                continue;
            m_images[std::size_t(slot)].load(path, 0);
            // Recomputed from zero over all slots, so a larger image that was just replaced does
            // not leave its size behind. Width and height are maximised separately: 40x20 and
            // 30x30 give 40x30.
            m_imageSize = QSize(0, 0);
            for (const XImage& image : m_images)
                m_imageSize = m_imageSize.expandedTo(QSize(image.getImageSize().cx, image.getImageSize().cy));
        }
    }
    updateGeometry();
    update();
}

void CImageButton::setCaption(const vell::VLString& caption, int height, const GFont& font)
{
    m_caption = caption;
    m_captionHeight = height;
    m_captionFont = font;
    // Measured as it is drawn: the same font through the same text helper.
    m_captionWidth = 0;
    if (!caption.isEmpty()) {
        CDC measuring;
        XDC dc(&measuring);
        const CFont previous = m_captionFont.select(dc);
        // Both margins count towards the width: a text 50 wide asks for 56.
        m_captionWidth = int(dc.getTextExtent(caption, 10000, XDC_NOWRAP).cx) + 2 * kCaptionMargin;
        dc.SelectObject(&previous);
    }
    updateGeometry();
    update();
}

void CImageButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

int CImageButton::chosenSlot() const
{
    if (!isEnabled())
        return Disabled;
    // Disabled has already won here, and a button held down draws like a selected one. The hover
    // image is taken only if loaded; otherwise SelectedNormal keeps the selected look, where
    // paintEvent's own fallback would show the plain normal image.
    if (isDown() || m_selected)
        return m_hover && m_images[SelectedOver].isLoaded() ? SelectedOver : SelectedNormal;
    return m_hover ? Over : Normal;
}

QSize CImageButton::sizeHint() const
{
    return QSize(std::max(m_imageSize.width(), m_captionWidth), m_imageSize.height() + m_captionHeight);
}

void CImageButton::paintEvent(QPaintEvent*)
{
    const int slot = chosenSlot();
    // A missing disabled image: a grey copy of the normal one, made once.
    if (slot == Disabled && !m_images[Disabled].isLoaded() && m_images[Normal].isLoaded())
        m_images[Disabled] = m_images[Normal].grayCopy();
    // With the normal slot empty too, just the background and the caption are painted.
    const XImage& image = m_images[std::size_t(slot)].isLoaded() ? m_images[std::size_t(slot)] : m_images[Normal];

    QPainter painter(this);
    CDC cdc(&painter);
    XDC dc(&cdc);
    const CRect face(rect());
    dc.FillRect(&face, fromQColor(palette().color(QPalette::Button)));
    if (image.isLoaded()) {
        // Centred in the area above the caption strip. For a 100x80 face, a caption height of 20
        // and a 40x40 image, left is 30 and top is (80 - 20 - 40) / 2 = 10.
        const CRect box(face.left + (face.Width() - m_imageSize.width()) / 2,
                        face.top + (face.Height() - m_captionHeight - m_imageSize.height()) / 2,
                        0, 0);
        const CRect target(box.left, box.top, box.left + m_imageSize.width(), box.top + m_imageSize.height());
        image.draw(dc, target, 0);
    }
    if (m_captionHeight > 0 && !m_caption.isEmpty()) {
        m_captionFont.select(dc);
        dc.SetTextColor(m_textColors[std::size_t(slot)]);
        CRect strip(face.left, face.bottom - m_captionHeight, face.right, face.bottom);
        dc.drawText(m_caption, strip, XDC_CENTER | XDC_VCENTER | XDC_NOWRAP);
    }
}

void CImageButton::enterEvent(QEnterEvent* event)
{
    setHover(true);
    QAbstractButton::enterEvent(event);
}

void CImageButton::leaveEvent(QEvent* event)
{
    setHover(false);
    QAbstractButton::leaveEvent(event);
}

void CImageButton::setHover(bool hover)
{
    // Repaints only on a real change of the flag.
    if (hover == m_hover)
        return;
    m_hover = hover;
    update();
}

} // namespace versewright
