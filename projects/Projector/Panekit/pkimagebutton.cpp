// Image buttons: state images from files, the grey disabled copy, sizes and drawing.
#include "pkimagebutton.h"

#include <algorithm>

#include <Trellis/xdc.h>
#include <vellrt/vlfile.h>

#include "internal/textmeasure.h"

namespace {

// Draws a button as a picture for its current state with a caption below it. The state number
// indexes the file suffixes, the pictures and the text colours alike. Setting a picture, the
// caption or the font measures that part again and ends in updateSizes, so the button's size and
// minimum size follow its contents; colours change no size. loadImages only finds the files and
// hands each one to setButtonImage.
constexpr int kNormalState = 1;

// The order must match the numbers from pk::buttonState: onDraw takes 0 for disabled and 1 for
// normal, and the selected states follow four places later.
const char16_t* const kSuffixes[pk::kButtonStateCount] = {
    u"-disabled", u"-normal", u"-over", u"-pressed",
    u"-selected-disabled", u"-selected-normal", u"-selected-over", u"-selected-pressed",
};

const char16_t* const kExtensions[] = {u".png", u".jpg", u".gif"};

// A slot can hold an XImage without a picture, because setButtonImage creates the object before it
// loads the file.
bool holdsPicture(const std::unique_ptr<XImage>& image)
{
    return image && image->isLoaded();
}

} // namespace

// Measures nothing; the size is worked out when a caption, font or picture is first set.
PKImageButton::PKImageButton(UINT id, PKBaseWnd* owner)
    : PKButton(id, owner), m_font(vell::VLString(u"Arial"), 6, 0, 0)
{
}

PKImageButton::PKImageButton(UINT id, const vell::VLString& folder, const vell::VLString& baseName,
                             const vell::VLString& caption, const GFont& font,
                             const vell::VLIntegerArray& textColors, PKBaseWnd* owner)
    : PKButton(id, owner)
{
    setButtonTextFont(font);
    setButtonTextColors(textColors);
    setButtonText(caption);
    loadImages(folder, baseName);
}

// Each picture is copied into an XImage of its own, as the slots own their images; empty slots
// stay empty.
PKImageButton::PKImageButton(const PKImageButton& other)
    : PKButton(other), m_imageSize(other.m_imageSize), m_textSize(other.m_textSize), m_caption(other.m_caption),
      m_font(other.m_font), m_textColors(other.m_textColors)
{
    for (size_t i = 0; i < m_images.size(); ++i) {
        if (other.m_images[i])
            m_images[i] = std::make_unique<XImage>(*other.m_images[i]);
    }
}

PKImageButton& PKImageButton::operator=(const PKImageButton& other)
{
    if (this != &other) {
        // The pictures are copied into a temporary first, so an exception while copying them
        // leaves this button unchanged. They are then moved over without a second copy.
        PKImageButton copy(other);
        PKButton::operator=(other);
        m_imageSize = copy.m_imageSize;
        m_textSize = copy.m_textSize;
        m_caption = std::move(copy.m_caption);
        m_images = std::move(copy.m_images);
        m_font = copy.m_font;
        m_textColors = copy.m_textColors;
    }
    return *this;
}

PKImageButton::~PKImageButton() = default;

vell::VLString PKImageButton::stateSuffix(int state)
{
    return pk::isButtonState(state) ? vell::VLString(kSuffixes[state]) : vell::VLString();
}

void PKImageButton::setButtonImage(int state, const vell::VLString& file)
{
    // Only the eight slots exist: any other state would write past them.
    if (!pk::isButtonState(state))
        return;
    std::unique_ptr<XImage>& slot = m_images[size_t(state)];
    if (!slot)
        slot = std::make_unique<XImage>();
    // Cleared before loading, so the old picture does not stay behind when the new file cannot be
    // read.
    slot->clear();
    slot->load(file, 0);
    measureImages();
    updateSizes();
}

// For the base name "play", state 2 looks for play-over.png, then .jpg, then .gif. The search does
// not stop at the first hit: each file found replaces the one before, so .gif has the last word. A
// state without a file keeps its slot as it was.
void PKImageButton::loadImages(const vell::VLString& folder, const vell::VLString& baseName)
{
    for (int state = 0; state < pk::kButtonStateCount; ++state) {
        const vell::VLString stem = vell::VLFilename::concatPaths(folder, baseName + stateSuffix(state), 1);
        for (const char16_t* extension : kExtensions) {
            const vell::VLString path = stem + vell::VLString(extension);
            if (vell::VLFileInfo::isFile(path))
                setButtonImage(state, path);
        }
    }
}

void PKImageButton::setButtonText(const vell::VLString& caption)
{
    m_caption = caption;
    measureCaption();
    updateSizes();
}

void PKImageButton::setButtonTextFont(const GFont& font)
{
    m_font = font;
    measureCaption();
    updateSizes();
}

void PKImageButton::setButtonTextColor(int state, DWORD color)
{
    if (pk::isButtonState(state))
        m_textColors[size_t(state)] = color;
}

void PKImageButton::setButtonTextColors(const vell::VLIntegerArray& colors)
{
    // Surplus colours are ignored, and a shorter array leaves the remaining states unchanged.
    const int count = std::min(colors.size(), pk::kButtonStateCount);
    for (int state = 0; state < count; ++state)
        m_textColors[size_t(state)] = DWORD(colors[state]);
}

// The button keeps ownership, and assigning to the button replaces the images, so the pointer
// should not be held for long. A non-null image may still have no picture loaded.
const XImage* PKImageButton::image(int state) const
{
    return pk::isButtonState(state) ? m_images[size_t(state)].get() : nullptr;
}

DWORD PKImageButton::textColor(int state) const
{
    return pk::isButtonState(state) ? m_textColors[size_t(state)] : 0;
}

void PKImageButton::measureCaption()
{
    m_textSize = pk::measureText(m_font, m_caption);
}

void PKImageButton::measureImages()
{
    // The largest width and the largest height, not necessarily of one image.
    m_imageSize = CSize(0, 0);
    // Pictures of 30 x 10 and 20 x 40 give 30 x 40.
    for (const auto& image : m_images) {
        if (!image)
            continue;
        const CSize size = image->getImageSize();
        m_imageSize.cx = std::max(m_imageSize.cx, size.cx);
        m_imageSize.cy = std::max(m_imageSize.cy, size.cy);
    }
}

void PKImageButton::updateSizes()
{
    // The extra 1 leaves a pixel row between picture and caption: a 32 x 32 picture with a 40 x 12
    // caption makes a 40 x 45 button.
    const CSize size(std::max(m_imageSize.cx, m_textSize.cx), m_imageSize.cy + m_textSize.cy + 1);
    setSize(size.cx, size.cy, false);
    setMinSize(size);
}

void PKImageButton::onDraw(XDC& dc)
{
    const CRect r = rect();
    const int state = pk::buttonState(isDisabled(), isSelected(), isPressed(), isMouseOver());
    const std::unique_ptr<XImage>& normal = m_images[kNormalState];
    // A disabled button without a picture of its own shows its normal picture in grey; the
    // copy is made once and kept.
    if (state == 0 && !holdsPicture(m_images[0]) && holdsPicture(normal))
        m_images[0] = std::make_unique<XImage>(normal->grayCopy());
    // Any state without a loaded picture falls back to the normal one, which may be missing too;
    // then only the caption is drawn.
    const XImage* picture = holdsPicture(m_images[size_t(state)]) ? m_images[size_t(state)].get() : normal.get();
    if (picture && picture->isLoaded()) {
        // Centres the picture when the caption is wider: 32 pixels in a width of 40 start 4 from
        // the left edge.
        const int left = r.left + (r.Width() - m_imageSize.cx) / 2;
        const CRect box(left, r.top, left + m_imageSize.cx, r.top + m_imageSize.cy);
        // Every state at the one common size, so a smaller picture is stretched.
        picture->draw(dc, box, XIMAGE_SCALE);
    }
    CRect caption = r;
    // The caption is placed from the bottom edge up, with the height measured for the current
    // font.
    caption.top = r.bottom - m_textSize.cy;
    const CFont previous = m_font.select(dc);
    dc.setTextColor(m_textColors[size_t(state)]);
    dc.drawText(m_caption, caption, XDC_CENTER);
    // The window draws its components one after another on the same device context, so the earlier
    // font is put back for the next one.
    dc.SelectObject(&previous);
}
