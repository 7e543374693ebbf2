// The column title bars and their pins.
#include <Presenter/mainwnd/paneheader.h>

#include <Presenter/app/presenter.h>
#include <Presenter/mainwnd/panes.h>

#include <Panekit/pksplitterwnd.h>
#include <Trellis/ximage.h>

#include <algorithm>

namespace presenter {

// Draws a column's title with a pin at its right end and turns clicks on the pin into a fixed or
// free column. onDraw() records where it painted the pin in m_pinRect, and onLeftMouseButton()
// tests that same rectangle, so a pin not yet drawn takes no click.
PaneHeader::PaneHeader(Presenter& app, int index, const char* text)
    : PKTextWnd(vell::VLString(text), app.displayConfig().headerFont, app.displayConfig().headerBgColor)
    , m_app(app)
    , m_index(index)
    , m_pinned(app.displayConfig().pinned(index))
{
    if (const XImage* pin = app.uiImage(kPinImage); pin && pin->isLoaded()) {
        const CSize own = getMinSize();
        const CSize picture = pin->size();
        const CSize grown(own.cx + picture.cx + 4, std::max<int>(own.cy, picture.cy + 4));
        setMinSize(grown);
        setInitialSize(grown);
    }
}

CRect PaneHeader::pinRectFor(const CRect& client, int imageWidth)
{
    // The pin is a square as high as the picture is wide: a right edge of 200 and a width of 16
    // give 182 to 198.
    const int right = client.right - 2;
    return CRect(right - imageWidth, client.top + 2, right, client.top + 2 + imageWidth);
}

void PaneHeader::onDraw(XDC& dc)
{
    PKTextWnd::onDraw(dc);
    const XImage* pin = m_app.uiImage(m_pinned ? kPinnedImage : kPinImage);
    if (!pin || !pin->isLoaded()) {
        // An empty rectangle holds no point, so clicks are ignored without a picture.
        m_pinRect = CRect();
        return;
    }
    m_pinRect = pinRectFor(clientRect(), pin->size().cx);
    pin->draw(dc, m_pinRect, 0);
}

void PaneHeader::onLeftMouseButton(int action, CPoint point)
{
    if (action != 1 || !m_pinRect.PtInRect(point))
        return;
    m_pinned = !m_pinned;
    m_app.displayConfig().setPinned(m_index, m_pinned);
    // The choice is already kept; the column itself is changed only if it exists.
    if (PresentationPane* columns = m_app.presentationPane(); columns && m_index < columns->getPaneCount())
        columns->getPane(m_index)->fixed(m_pinned);
    invalidate();
}

} // namespace presenter
