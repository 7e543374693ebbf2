// Sending, previewing and drawing texts, pictures, black, cleared text and alerts.
#include <Presenter/models/textobjects.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/shownlayers.h>
#include <Presenter/models/viewpictures.h>

#include <Cantica/ui/displayconnection.h>

#include <BeamcoreUi/projectordisplay.h>
#include <Trellis/xdc.h>

using vell::VLString;

namespace presenter {

namespace {

constexpr int kSampleColumn = 34; // the sample box's column at the right of a text row
constexpr Color kSampleFrame = 0x646464;
constexpr UINT kImageFitCentred = 0xC00002;

// Shared by the image and cleared-text sends. The image passes null because its transaction
// carries the transition; the cleared text has no transaction and hands over its own.
bool emptyTexts(cantica::DisplayConnection& connection, const DisplayTransition* transition)
{
    return connection.setText(VLString(), VLString(), VLString(), transition);
}

} // namespace

TextDisplayObject::TextDisplayObject(std::weak_ptr<PlaylistItem> owner, int formatIndex, const VLString& body,
                                     const VLString& header, const VLString& footer, const DisplayTransition* given)
    : DisplayObject(kKindText, formatIndex, given, std::move(owner)), m_body(body), m_header(header), m_footer(footer)
{
}

// Keeps a copy of the font and marks it as set. clearOwnFont drops only the mark and leaves the
// old font in m_ownFont, so m_ownFont counts only while m_hasOwnFont is true.
void TextDisplayObject::setOwnFont(const DisplayFont& font)
{
    m_ownFont = font;
    m_hasOwnFont = true;
}

// An own font replaces only the font of the base format; the transition handed to resolveCommon
// still comes from the configuration.
EffectiveFormat TextDisplayObject::resolve(const DisplayConfig& config) const
{
    EffectiveFormat format;
    // A number outside kFormatSong to kFormatText falls back to the song format, so config.format
    // is asked only for a number in that range.
    const int index = formatIndex() >= kFormatSong && formatIndex() <= kFormatText ? formatIndex() : kFormatSong;
    const DisplayFormat& base = config.format(index);
    format.font = m_hasOwnFont ? m_ownFont : base.font;
    resolveCommon(format, base, base.transition);
    return format;
}

// The media file is emptied before the transaction opens. The foreground, background, settings and
// texts then go out as one group, whose transition is given once, at endTransaction. True means
// that each step was accepted and the transaction was delivered.
bool TextDisplayObject::send(cantica::DisplayConnection& connection) const
{
    const EffectiveFormat format = effective();
    connection.setMediaFile(VLString());
    bool accepted = connection.beginTransaction();
    // The call stands left of "&& accepted" so that it is made even when an earlier step was
    // refused; the other way round, a refusal would skip the steps after it.
    accepted = connection.setForegroundImage(nullptr, 0, nullptr) && accepted;
    if (!sendBackgroundWhenChanged(connection, format)) {
        connection.cancelTransaction(); // a picture that could not be sent sends nothing
        return false;
    }
    accepted = sendSettingsWhenChanged(connection, format, true) && accepted;
    accepted = connection.setText(m_body, m_header, m_footer, nullptr) && accepted;
    const bool delivered = connection.endTransaction(&format.transition);
    return accepted && delivered;
}

// Writes down the state that send gives a display, from the same effective format. foregroundMode
// keeps its old value, as it has no meaning once the foreground is reset.
void TextDisplayObject::record(ShownLayers& layers) const
{
    const EffectiveFormat format = effective();
    layers.leavePageItem();
    layers.foreground.reset();
    layers.background = format.backgroundImage;
    layers.backgroundMode = format.backgroundImageMode;
    layers.pageColor = format.pageColor;
    layers.bodyFont = format.font;
    layers.body = m_body;
    layers.header = m_header;
    layers.footer = m_footer;
    layers.black = false;
}

// A bit set in the filter holds that part back: with kFilterImages set, a foreground picture
// already in the preview stays.
bool TextDisplayObject::preview(ProjectorDisplay& display, int32_t filter) const
{
    const EffectiveFormat format = effective();
    previewBackground(display, format, filter, true);
    if (!(filter & kFilterImages) && display.getForegroundImage())
        display.clearForegroundImage();
    previewTexts(display, m_body, m_header, m_footer, filter);
    return true;
}

// Returns the height used, measured from rect.top; rect.bottom is not looked at. The sample is
// resolved from the configuration as it is now, while send and record use effective().
int TextDisplayObject::draw(IPresenter& app, int view, XDC& dc, const CRect& rect, Color text, Color background)
{
    (void)view;
    const int textHeight = dc.getTextHeight(m_body, rect.Width() - kSampleColumn, 0);
    // A row is at least as high as the sample box with its margin: a text 20 high gives a row of
    // 34, a text 50 high a row of 50.
    CRect area(rect.left, rect.top, rect.right, rect.top + std::max(textHeight, kSampleColumn));
    m_drawnRect = area;
    // kNoColor, here and for the text, leaves the context as the caller set it.
    if (background != kNoColor)
        dc.FillRect(&area, background);
    if (text != kNoColor)
        dc.setTextColor(text);
    CRect textArea(area.left, area.top, area.right - kSampleColumn, area.bottom);
    dc.drawText(m_body, textArea, 0); // the drawing context wraps unless told not to

    // The sample box shows the effective background and text colour.
    const EffectiveFormat format = effectiveFormat(app.displayConfig());
    // A square of 32 with one pixel free around it in the smallest row: with right 300 and top 10
    // it spans 267 to 299 and 11 to 43, in a row ending at 44.
    CRect sample(area.right - 33, area.top + 1, area.right - 1, area.top + 33);
    if (format.backgroundImage)
        drawViewPicture(app, dc, format.backgroundImage, sample, 0);
    else if (format.pageColor != kNoColor)
        dc.FillRect(&sample, format.pageColor);
    dc.FrameRect(&sample, kSampleFrame);
    dc.setTextColor(format.font.colorText());
    CRect label = sample;
    dc.drawText(VLString("ABC"), label, XDC_CENTER | XDC_VCENTER);
    return area.Height();
}

// The name is read from m_image, not from the parameter, which has been moved from by then. This
// needs m_image declared before m_fileName, since members are initialised in the order of
// declaration. A null image gives an empty name.
ImageDisplayObject::ImageDisplayObject(std::weak_ptr<PlaylistItem> owner, int imageFormatIndex, CachedImageRef image,
                                       const DisplayTransition* given)
    : DisplayObject(kKindImage, imageFormatIndex, given, std::move(owner)),
      m_image(std::move(image)),
      m_fileName(m_image ? m_image->filename() : VLString())
{
}

bool ImageDisplayObject::send(cantica::DisplayConnection& connection) const
{
    const EffectiveFormat format = effective();
    connection.setMediaFile(VLString());
    bool accepted = connection.beginTransaction();
    // The foreground is tried only when the background went through; either failure cancels the
    // whole transaction, so a display never gets one picture without the other.
    if (!sendBackgroundWhenChanged(connection, format)
        || !connection.setForegroundImage(m_image, m_displayMode, nullptr)) {
        connection.cancelTransaction(); // a picture that could not be sent sends nothing
        return false;
    }
    accepted = emptyTexts(connection, nullptr) && accepted;
    // After the picture and the texts, which end black: the settings bring no black back.
    accepted = sendSettingsWhenChanged(connection, format, false) && accepted;
    const bool delivered = connection.endTransaction(&format.transition);
    return accepted && delivered;
}

// Unlike the text's record, this stores the foreground with its mode, empties the texts and leaves
// bodyFont as it was.
void ImageDisplayObject::record(ShownLayers& layers) const
{
    const EffectiveFormat format = effective();
    layers.leavePageItem();
    layers.background = format.backgroundImage;
    layers.backgroundMode = format.backgroundImageMode;
    layers.foreground = m_image;
    layers.foregroundMode = m_displayMode;
    layers.body.clear();
    layers.header.clear();
    layers.footer.clear();
    layers.pageColor = format.pageColor;
    layers.black = false;
}

bool ImageDisplayObject::preview(ProjectorDisplay& display, int32_t filter) const
{
    // The texts are emptied whatever the filter says; the filter is applied only to the background
    // and the foreground picture.
    for (int region : {REGION_BODY, REGION_HEADER, REGION_FOOTER})
        display.setRegionText(VLString(), region);
    previewBackground(display, effective(), filter, false);
    if (!(filter & kFilterImages)) {
        if (m_image)
            display.setForegroundImage(m_image, m_displayMode);
        else
            display.clearForegroundImage();
    }
    return true;
}

// Returns the distance from rect.top to the lower edge of the picture, not the picture's own
// height: drawn from 20 to 80 in a box starting at 0, it gives 80. Without a loaded image it is
// the full height of rect.
int ImageDisplayObject::draw(IPresenter& app, int view, XDC& dc, const CRect& rect, Color, Color)
{
    m_drawnRect = rect;
    if (m_image && m_image->isLoaded()) {
        // Starts as the whole box, so m_drawnRect still holds a usable rectangle if the drawing
        // reports none.
        CRect drawn = rect;
        drawViewPicture(app, dc, m_image, rect, kImageFitCentred, &drawn);
        m_drawnRect = drawn;
    }
    (void)view;
    return m_drawnRect.bottom - rect.top;
}

// A single call needs no transaction, so the given transition goes with it directly.
bool BlackDisplayObject::send(cantica::DisplayConnection& connection) const
{
    connection.setMediaFile(VLString());
    return connection.setDisplayBlack(true, givenPtr());
}

// Sets only the flag and writes neither texts nor pictures, so what was recorded under the black
// is not overwritten here.
void BlackDisplayObject::record(ShownLayers& layers) const
{
    layers.leavePageItem();
    layers.black = true;
}

bool BlackDisplayObject::preview(ProjectorDisplay& display, int32_t) const
{
    display.status().setFlag(DS_BLACK, true);
    return true;
}

bool NoTextDisplayObject::send(cantica::DisplayConnection& connection) const
{
    connection.setMediaFile(VLString());
    return emptyTexts(connection, givenPtr());
}

void NoTextDisplayObject::record(ShownLayers& layers) const
{
    layers.leavePageItem();
    layers.body.clear();
    layers.header.clear();
    layers.footer.clear();
    layers.black = false;
}

bool NoTextDisplayObject::preview(ProjectorDisplay& display, int32_t) const
{
    for (int region : {REGION_BODY, REGION_HEADER, REGION_FOOTER})
        display.setRegionText(VLString(), region);
    return true;
}

// Unlike the other sends, this leaves the media file alone, so an alert does not end what is
// playing.
bool AlertDisplayObject::send(cantica::DisplayConnection& connection) const
{
    return connection.showAlert(m_text, m_displayMs, givenPtr());
}

bool AlertDisplayObject::preview(ProjectorDisplay& display, int32_t filter) const
{
    if (!(filter & kFilterAlerts)) {
        // Black is lifted before the alert text is set; with kFilterAlerts in the filter, neither
        // the flag nor the strip is touched.
        display.status().clearFlag(DS_BLACK);
        display.setRegionText(m_text, REGION_ALERT);
    }
    return true;
}

} // namespace presenter
