// The item's header row in the playlist, selected-item and live views: the display title and
// a sample box showing the item's picture or background.
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/viewpictures.h>

#include <Presenter/ipresenter.h>
#include <Presenter/presenterrules.h>

#include <Trellis/gfont.h>
#include <Trellis/xdc.h>

#include <algorithm>

namespace presenter {

namespace {

constexpr Color kSampleFrame = 0x646464;
constexpr int kMinimumRowHeight = 36;

} // namespace

// Draws the title on the left and the sample box on the right, and returns the row's height. Only
// the top, left and right of rect count; the bottom follows from the wrapped title.
int PlaylistItem::drawHeader(IPresenter& app, int view, XDC& dc, const CRect& rect, bool selected, bool leader)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const DisplayConfig& config = app.displayConfig();
    const size_t v = clampView(view);
    CRect header = rect;
    // The 4 leaves two pixels on each side of the sample box: a row 300 wide with a sample of 48
    // gives the title 248 and puts the box at 250 to 298.
    const int textWidth = rect.Width() - m_sampleWidth - 4;

    GFont font;
    Color background;
    if (view == kViewPlaylist) {
        // The list states: 0 plain, 1 selected, 2 a leader's item, 3 the leader's current one,
        // 4 selected and the leader's.
        size_t styleState = m_leader ? 2 : 0;
        size_t backgroundState = styleState;
        // Selecting a leader's item that is not the current one changes only its background: it
        // keeps style 2 and takes background 1, where a plain item takes 1 for both.
        if (selected && leader)
            styleState = backgroundState = 4;
        else if (selected)
            styleState = m_leader ? 2 : 1, backgroundState = 1;
        else if (leader)
            styleState = backgroundState = 3;
        font = GFont(config.listFace, config.listSize, config.listStyles[styleState], config.listTextColors[styleState]);
        background = config.listBgColors[backgroundState];
    } else {
        font = config.itemTitleFont;
        background = config.itemTitleBgColor;
    }
    CFont previous = font.select(dc);
    // Measured after the font is selected, since the height depends on it.
    const int height = std::max(kMinimumRowHeight, dc.getTextHeight(m_displayTitle, textWidth, 0));
    header.bottom = header.top + height;
    m_headerRects[v] = header;
    if (background != kNoColor)
        dc.FillRect(&header, background);
    CRect titleArea(header.left, header.top, header.left + textWidth, header.bottom);
    dc.drawText(m_displayTitle, titleArea, 0);

    CRect box(rect.left + textWidth + 2, rect.top + 2, rect.left + textWidth + 2 + m_sampleWidth,
              rect.top + 2 + m_sampleHeight);
    m_sampleRects[v] = box;
    const DisplayFormat& format = config.format(m_textType);
    // The first match wins: the item's own picture, its overrides, then the format's background.
    // describeAsShown follows this order in words, so change both together.
    if (m_ownImage)
        drawViewPicture(app, dc, m_ownImage, box, 0);
    else if (m_mask & kOverrideBgImage)
        drawViewPicture(app, dc, shownPicture(m_backgroundImage), box, 0);
    else if (m_mask & kOverrideBgColor)
        dc.FillRect(&box, m_backgroundColor);
    else if (format.backgroundImage)
        drawViewPicture(app, dc, shownPicture(format.backgroundImage), box, 0);
    else if (format.pageColor() != kNoColor)
        dc.FillRect(&box, format.pageColor());
    dc.FrameRect(&box, kSampleFrame);
    if (!m_ownImage) {
        // Only the colour comes from the item or its format; the letters keep the header's font,
        // which stays selected until the end.
        dc.setTextColor(hasFont() ? m_font.colorText() : format.font.colorText());
        CRect label = box;
        dc.drawText(vell::VLString("ABC"), label, 5);
    }
    dc.SelectObject(&previous);
    return height;
}

} // namespace presenter
