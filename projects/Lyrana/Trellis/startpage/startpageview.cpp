// CStartPageView: painting the start page and the mouse.
#include "startpageview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <Trellis/xdc.h>
#include <desktop/dc.h>

#include "startpagedoc.h"

namespace {

// Shows a document's start page and passes clicks on its pictures back to the document. The view
// keeps only a pointer to the document; the grid, the rectangles and the mouse-over flags live in
// the document's layout. LoadImages builds the grid and Calculate places it below the logo, which
// must happen before OnDraw can show any picture. Mouse events go through trackMouse, which
// updates the flags that both the painting and the click handling read.
constexpr UINT kLogoTextFlags = 0; // word-wrapped, transparent, no prefix characters

// The left position and an unknown one both give 0, so a text logo is still drawn for an unknown
// position, unlike a picture logo.
UINT logoAlignment(int position)
{
    if (position == STARTPAGE_LOGO_CENTER)
        return XDC_CENTER;
    if (position == STARTPAGE_LOGO_RIGHT)
        return XDC_RIGHT;
    return 0;
}

// Drops the fraction towards zero: 12.9 becomes 12.
CPoint toCPoint(const QPointF& p)
{
    return CPoint(int(p.x()), int(p.y()));
}

} // namespace

CStartPageView::CStartPageView(QWidget* parent) : QWidget(parent)
{
    // Every paint covers the whole view, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// A document that goes first calls detachDocument, so a pointer still set here is one to sign off
// from.
CStartPageView::~CStartPageView()
{
    if (m_document)
        m_document->removeView(this);
}

void CStartPageView::attachDocument(CStartPageDoc* document)
{
    // Attaching the same document again must not list the view twice.
    if (m_document == document)
        return;
    if (m_document)
        m_document->removeView(this);
    m_document = document;
    if (m_document)
        m_document->addView(this);
}

// The layout belongs to the document, so it is null without one; the getters below answer null or
// 0 in that case.
CStartPageLayout* CStartPageView::GetLayout() const noexcept
{
    return m_document ? &m_document->GetLayout() : nullptr;
}

CStartPageImage* CStartPageView::GetImage(int index) const noexcept
{
    return m_document ? m_document->GetLayout().getImage(index) : nullptr;
}

CStartPageImage* CStartPageView::GetImage(int column, int row) const noexcept
{
    return m_document ? m_document->GetLayout().getImage(column, row) : nullptr;
}

int CStartPageView::GetImageCount() const noexcept
{
    return m_document ? m_document->GetLayout().getImageCount() : 0;
}

int CStartPageView::GetImageRowCount() const noexcept
{
    return m_document ? m_document->GetLayout().getImageRowCount() : 0;
}

int CStartPageView::GetImageColumnCount() const noexcept
{
    return m_document ? m_document->GetLayout().getImageColumnCount() : 0;
}

void CStartPageView::OnInitialUpdate()
{
    // window() is the view itself when it has no window around it; then it keeps its size.
    if (window() != this)
        window()->showMaximized();
    LoadImages();
}

void CStartPageView::OnUpdate(CStartPageView*, int64_t hint, void* object)
{
    // The document decides by the hint. LoadImages does not repaint, hence the update after it.
    if (m_document && m_document->OnViewUpdate(hint, object)) {
        LoadImages();
        update();
    }
}

void CStartPageView::LoadImages()
{
    if (!m_document)
        return;
    m_document->GetLayout().loadImages();
    Calculate();
}

// Needs a document; Calculate checks for one before the call. A picture logo 60 high reserves 62
// pixels, and a text logo's height depends on the view's width because the text wraps.
int CStartPageView::logoHeight() const
{
    if (m_document->GetLogoType() == STARTPAGE_LOGO_PICTURE)
        return m_document->GetLogoImage().getImageSize().cy + 2;
    if (m_document->GetLogoType() != STARTPAGE_LOGO_TEXT || m_document->GetLogoText().isEmpty())
        return 0;
    // Measured as painted: the logo font on a surface of the view's resolution.
    QImage surface = desktop::newImage(QSize(1, 1), logicalDpiY());
    QPainter painter(&surface);
    CDC cdc(&painter);
    XDC dc(&cdc);
    GFont font = m_document->GetLogoFont();
    font.select(dc);
    return dc.getTextHeight(m_document->GetLogoText(), width(), kLogoTextFlags);
}

void CStartPageView::Calculate()
{
    if (!m_document)
        return;
    CRect area(0, 0, width(), height());
    // Only the top moves, so the area loses the logo's height and the grid is centred in what
    // remains.
    area.top += logoHeight();
    m_document->GetLayout().calculate(area);
}

bool CStartPageView::HasFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || focus->isAncestorOf(this));
}

// Paints back to front: background, logo, pictures. Each path first fills or covers the whole
// client area, as the opaque-paint attribute set in the constructor promises to Qt.
void CStartPageView::OnDraw(XDC& dc)
{
    const CRect client(0, 0, width(), height());
    if (!m_document) {
        dc.FillRect(&client, 0xFFFFFF);
        return;
    }
    const XImage& background = m_document->GetBackgroundImage();
    if (m_document->GetBackgroundType() == STARTPAGE_BACKGROUND_PICTURE && background.isLoaded())
        background.draw(dc, client, XIMAGE_SCALE, 255);
    else
        dc.FillRect(&client, m_document->GetBackgroundColor());

    if (m_document->GetLogoType() == STARTPAGE_LOGO_TEXT && !m_document->GetLogoText().isEmpty()) {
        XDCSave saved(dc);
        GFont font = m_document->GetLogoFont();
        font.select(dc);
        CRect rect = client;
        // Uses the same flags and font as logoHeight, so the text wraps as it was measured.
        dc.drawText(m_document->GetLogoText(), rect, kLogoTextFlags | logoAlignment(m_document->GetLogoPosition()));
    } else if (m_document->GetLogoType() == STARTPAGE_LOGO_PICTURE && m_document->GetLogoImage().isLoaded()) {
        const XImage& logo = m_document->GetLogoImage();
        const CSize size = logo.getImageSize();
        int x = 0;
        bool shown = true;
        switch (m_document->GetLogoPosition()) {
        case STARTPAGE_LOGO_LEFT: x = 0; break;
        // In a view 800 wide, a logo 200 wide starts at 300 when centred and at 600 on the right.
        case STARTPAGE_LOGO_CENTER: x = (client.Width() - size.cx) / 2; break;
        case STARTPAGE_LOGO_RIGHT: x = client.Width() - size.cx; break;
        default: shown = false; // another position shows no logo
        }
        if (shown)
            logo.draw(dc, CRect(x, 0, x + size.cx, size.cy), 0, 255);
    }
    m_document->GetLayout().render(dc, client);
}

void CStartPageView::paintEvent(QPaintEvent*)
{
    // Qt's backing store is the off-screen buffer: the page reaches the screen in one step.
    QPainter painter(this);
    // The two wrappers are declared after the painter, so they are destroyed before it.
    CDC cdc(&painter);
    XDC dc(&cdc);
    OnDraw(dc);
}

void CStartPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid does not depend on the size, so placing it again is enough.
    Calculate();
    update();
}

void CStartPageView::trackMouse(unsigned flags, const CPoint& point)
{
    if (!m_document)
        return;
    CStartPageLayout& layout = m_document->GetLayout();
    // True only when a flag changed, which spares a repaint for moves within one picture. The
    // cursor is set on every call.
    if (layout.onMouseMove(flags, point, HasFocus()))
        update();
    setCursor(layout.isMouseOverAnyImage() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CStartPageView::mouseMoveEvent(QMouseEvent* event)
{
    trackMouse(unsigned(event->buttons()), toCPoint(event->position()));
}

void CStartPageView::leaveEvent(QEvent* event)
{
    // Far outside every picture: nothing stays under the mouse.
    trackMouse(0, CPoint(-100000, -100000));
    QWidget::leaveEvent(event);
}

void CStartPageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_document)
        return;
    // The release point decides, also when no move came before it (touch, a first click).
    trackMouse(unsigned(event->buttons()), toCPoint(event->position()));
    // Without focus, trackMouse has just cleared the flags of the placed pictures, and the click
    // is dropped.
    if (!HasFocus())
        return;
    if (const CStartPageImage* picture = m_document->GetLayout().getImageUnderMouse())
        m_document->OnButtonClicked(picture->id());
}
