// The printable song view: the whole song in an image, scrolled, and printed page by page.
#include "songdisplayview.h"

#include <Cantica/ui/songfonts.h>
#include <Trellis/printrect.h>
#include <Trellis/xdc.h>
#include <desktop/dc.h>
#include <desktop/threadcheck.h>

#include <QKeyEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace stanzaview {

// The song image is scrolled by the view itself, so both bars appear only when it exceeds the
// viewport. Strong focus lets the widget take keyboard focus by click, tab or wheel, which
// keyPressEvent depends on.
SongDisplayView::SongDisplayView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
}

SongDisplayView::~SongDisplayView() = default;

// Runs in two passes: build and layout measure on a throwaway 1x1 image, because the size of the
// real image is known only afterwards; then the display is rendered into an image of that size.
// Every painter is scoped so that it ends before its image is destroyed or used further.
void SongDisplayView::layoutSong()
{
    DESKTOP_ASSERT_UI_THREAD();
    const cantica::Song* song = m_document ? m_document->getSong() : nullptr;
    if (!m_document || !m_profile)
        return;
    {
        // Measured on an image of the screen's resolution, as it is then drawn.
        QImage surface = desktop::newImage(QSize(1, 1), viewport()->logicalDpiX());
        QPainter painter(&surface);
        CDC dc(&painter);
        XDC xdc(&dc);
        m_display.build(song, -1);
        m_display.layout(m_profile, &m_settings, xdc, CRect(viewport()->rect()));
    }
    const CSize size = m_display.size();
    // At least one pixel each way, so an empty layout never asks for a zero-sized image.
    m_image = desktop::newImage(QSize(std::max(1, int(size.cx)), std::max(1, int(size.cy))),
                                viewport()->logicalDpiX());
    m_image.fill(Qt::white);
    {
        QPainter painter(&m_image);
        CDC dc(&painter);
        XDC xdc(&dc);
        m_display.render(xdc);
    }
    // Must follow the new image: the range is computed from its size, and Qt pulls a scroll value
    // beyond the new range back into it.
    setScrollSizes(m_image.size());
    viewport()->update();
}

// The lookup comes first, so a failed one leaves both profile and image as they were. With no
// document attached the profile is still kept and the result is true, though layoutSong then draws
// nothing.
bool SongDisplayView::selectProfile(const vell::VLString& name, int mask)
{
    DESKTOP_ASSERT_UI_THREAD();
    cantica::SongDisplayProfile* profile = cantica::SongDisplayProfile::getProfileByName(name, mask);
    if (!profile)
        return false;
    m_profile = profile;
    layoutSong();
    return true;
}

QPoint SongDisplayView::scrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The range ends where the last part of the image fills the viewport: an image 1200 wide in a
// viewport of 800 gives 0 to 400. An image smaller than the viewport gives 0 to 0, which hides the
// bar.
void SongDisplayView::setScrollSizes(const QSize& size)
{
    const QSize page = viewport()->size();
    horizontalScrollBar()->setPageStep(page.width());
    horizontalScrollBar()->setSingleStep(lineStepX());
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - page.width()));
    verticalScrollBar()->setPageStep(page.height());
    verticalScrollBar()->setSingleStep(lineStepY());
    verticalScrollBar()->setRange(0, std::max(0, size.height() - page.height()));
}

// The scroll handlers pass unchecked targets, even negative ones, and rely on this clamping.
void SongDisplayView::scrollTo(int x, int y)
{
    // The bars keep their values within 0 .. image extent - client extent.
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    viewport()->update();
}

// Measures at the viewport's resolution, as layoutSong does, so a step matches the text in the
// image. Without a profile a default-constructed style supplies the font.
CSize SongDisplayView::verseExtent(const vell::VLString& text) const
{
    const cantica::SongTextStyle verse =
        m_profile ? static_cast<const cantica::SongDisplayProfile*>(m_profile)->style(cantica::kStyleVerse)
                  : cantica::SongTextStyle();
    QImage surface = desktop::newImage(QSize(1, 1), viewport()->logicalDpiX());
    QPainter painter(&surface);
    CDC dc(&painter);
    XDC xdc(&dc);
    return makeDeviceMeasurer(&xdc)->extent(verse.font(1.0), text);
}

int SongDisplayView::lineStepX() const
{
    return std::max(1, int(verseExtent(vell::VLString("    ")).cx));
}

int SongDisplayView::lineStepY() const
{
    return std::max(1, int(verseExtent(vell::VLString(" ")).cy));
}

// One step of the old view stays visible after paging: a viewport 600 wide with a step of 20 moves
// 580. When the viewport is narrower than a step the difference is negative, and a single step is
// used so that the direction doesn't reverse.
int SongDisplayView::pageStepX() const
{
    const int step = lineStepX();
    const int page = viewport()->width() - step;
    return page < 0 ? step : page;
}

int SongDisplayView::pageStepY() const
{
    const int step = lineStepY();
    const int page = viewport()->height() - step;
    return page < 0 ? step : page;
}

void SongDisplayView::OnScrollUp()
{
    scrollTo(scrollPosition().x(), scrollPosition().y() - lineStepY());
}

void SongDisplayView::OnScrollDown()
{
    scrollTo(scrollPosition().x(), scrollPosition().y() + lineStepY());
}

void SongDisplayView::OnScrollLeft()
{
    scrollTo(scrollPosition().x() - lineStepX(), scrollPosition().y());
}

void SongDisplayView::OnScrollRight()
{
    scrollTo(scrollPosition().x() + lineStepX(), scrollPosition().y());
}

void SongDisplayView::OnScrollPageUp()
{
    scrollTo(scrollPosition().x(), scrollPosition().y() - pageStepY());
}

void SongDisplayView::OnScrollPageDown()
{
    scrollTo(scrollPosition().x(), scrollPosition().y() + pageStepY());
}

void SongDisplayView::OnScrollPageLeft()
{
    scrollTo(scrollPosition().x() - pageStepX(), scrollPosition().y());
}

void SongDisplayView::OnScrollPageRight()
{
    scrollTo(scrollPosition().x() + pageStepX(), scrollPosition().y());
}

void SongDisplayView::OnScrollHome()
{
    scrollTo(0, scrollPosition().y());
}

// An image 1000 wide in a viewport of 600 goes to 400; one that fits goes to 0.
void SongDisplayView::OnScrollEnd()
{
    scrollTo(std::max(0, m_image.width() - viewport()->width()), scrollPosition().y());
}

void SongDisplayView::OnScrollPageHome()
{
    scrollTo(0, 0);
}

void SongDisplayView::OnScrollPageEnd()
{
    scrollTo(std::max(0, m_image.width() - viewport()->width()), std::max(0, m_image.height() - viewport()->height()));
}

// Copies just the visible part of the finished image; nothing is laid out here. At scroll position
// 500 with a viewport of 400, an image 800 wide gives min(800, 900) - 500 = 300 columns, and the
// rest of the viewport keeps its background.
void SongDisplayView::paintEvent(QPaintEvent*)
{
    if (!m_document || m_image.isNull())
        return;
    QPainter painter(viewport());
    const QPoint from = scrollPosition();
    const int width = std::min(m_image.width(), from.x() + viewport()->width()) - from.x();
    const int height = std::min(m_image.height(), from.y() + viewport()->height()) - from.y();
    if (width > 0 && height > 0)
        painter.drawImage(QPoint(0, 0), m_image, QRect(from.x(), from.y(), width, height));
}

// The layout depends on the client area, so a new size means a complete new layout and image. A
// viewport without area is skipped.
void SongDisplayView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() > 0 && viewport()->height() > 0)
        layoutSong();
}

// Called by Qt when a bar's value changes. The offsets aren't needed, since paintEvent reads the
// bars' positions afresh.
void SongDisplayView::scrollContentsBy(int, int)
{
    viewport()->update();
}

// Control extends Home and End from the horizontal axis to both, and Shift turns a sideways step
// into a page.
void SongDisplayView::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        OnScrollPageUp();
        break;
    case Qt::Key_PageDown:
        OnScrollPageDown();
        break;
    case Qt::Key_End:
        control ? OnScrollPageEnd() : OnScrollEnd();
        break;
    case Qt::Key_Home:
        control ? OnScrollPageHome() : OnScrollHome();
        break;
    case Qt::Key_Left:
        shift ? OnScrollPageLeft() : OnScrollLeft();
        break;
    case Qt::Key_Right:
        shift ? OnScrollPageRight() : OnScrollRight();
        break;
    case Qt::Key_Up:
        OnScrollUp();
        break;
    case Qt::Key_Down:
        OnScrollDown();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        // Returns before the accept below, so the base class decides what becomes of a key not
        // handled here.
        return;
    }
    event->accept();
}

void SongDisplayView::wheelEvent(QWheelEvent* event)
{
    // Integer division truncates towards zero: 240 gives two steps up, -120 one step down and 60
    // none. The sign lets at most one of the two loops run.
    const int notches = event->angleDelta().y() / 120;
    for (int i = 0; i < notches; ++i)
        OnScrollUp();
    for (int i = 0; i < -notches; ++i)
        OnScrollDown();
    event->accept();
}

// Both page rectangles are taken in pixels at the same dpi that converts the margins, so all three
// share one unit.
CRect SongDisplayView::GetPrintRect(const QPageLayout& layout, int dpi) const
{
    return gPrintRect(m_margins, dpi, dpi, layout.fullRectPixels(dpi), layout.paintRectPixels(dpi));
}

// Uses m_printDisplay, leaving the display and image on screen untouched. The painter must be open
// on the printer before the layout, because the text is measured through its device context.
int SongDisplayView::printSong(QPrinter& printer)
{
    DESKTOP_ASSERT_UI_THREAD();
    const cantica::Song* song = m_document ? m_document->getSong() : nullptr;
    if (!song || !m_profile)
        return 0;
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    CDC dc(&painter);
    XDC xdc(&dc);
    m_printDisplay.build(song, -1);
    m_printDisplay.layout(m_profile, &m_settings, xdc, GetPrintRect(printer.pageLayout(), printer.resolution()));
    const int pages = m_printDisplay.getPageCount();
    for (int page = 1; page <= pages; ++page) {
        // Beginning the painter already opened the first page, so a new one is requested only from
        // the second on.
        if (page > 1 && !printer.newPage())
            break;
        m_printDisplay.renderPage(xdc, page);
    }
    painter.end();
    return pages;
}

// False covers a cancelled dialog as well as a job that printed nothing.
bool SongDisplayView::printWithDialog()
{
    DESKTOP_ASSERT_UI_THREAD();
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printSong(printer) > 0;
}

void SongDisplayView::printPreview()
{
    DESKTOP_ASSERT_UI_THREAD();
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview emits this whenever it needs its pages again, for example after a change of
    // paper or orientation, so each call lays the song out anew for the target's current page.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { printSong(*target); });
    preview.exec();
}

} // namespace stanzaview
