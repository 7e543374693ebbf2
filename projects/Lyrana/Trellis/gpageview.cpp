// GPageView: the page in a scrolling window, its scroll arithmetic, and printing it.
#include "gpageview.h"

#include <algorithm>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>

#include <desktop/dc.h>
#include <desktop/threadcheck.h>

#include "gpage.h"

// Shows one GPage in a scrolling viewport and prints it; the page is laid out for the window or
// for the printer, never both at once. Rebuild, a resize or a paint after a change fits it to the
// window, and the scroll ranges are then set from its new size. Scroll actions only move the
// scroll bars; scrollContentsBy asks for a repaint, and paintEvent reads the position back. A
// print job runs OnBeginPrinting, OnPrint for each page and OnEndPrinting in that order, with
// m_printing keeping paint and resize events off the printer layout.
int gScrollClamp(int position, int delta, int total, int visible) noexcept
{
    const int last = std::max(0, total - visible);
    return std::clamp(position + delta, 0, last);
}

// Keeps one line of the old view in sight: 300 visible with a line of 16 moves 284. With only 10
// visible the difference is -6, so it moves 16.
int gScrollPageStep(int visible, int lineStep) noexcept
{
    const int step = visible - lineStep;
    return step < 0 ? lineStep : step;
}

int GWheelAccumulator::add(int delta) noexcept
{
    // One line is a notch of 120; a fine-grained wheel sends parts of one that must add up.
    m_pending += delta;
    // Division rounds towards zero, so both directions work alike: three deltas of 50 give 0, 0
    // and 1 line with 30 kept, and three of -50 give 0, 0 and -1 with -30 kept.
    const int lines = m_pending / 120;
    m_pending -= lines * 120;
    return lines;
}

GPageView::GPageView(QWidget* parent)
    : QAbstractScrollArea(parent), m_page(std::make_unique<GPage>()), m_viewFont(QStringLiteral("Arial"), 10)
{
    // A bar that is always there keeps the viewport's width steady when the page's height changes;
    // one that came and went would change the width and cause another layout.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
}

// Defined here because the header only declares GPage, and unique_ptr needs the full type to
// delete it.
GPageView::~GPageView() = default;

CRect GPageView::windowPageRect() const
{
    const QSize client = viewport()->size();
    return CRect(kMarginX, kMarginY, client.width() - kMarginX, client.height() - kMarginY);
}

// Qt allows painting on a widget only inside its paint event, so the layout measures on a
// one-pixel image with the screen's horizontal resolution instead.
void GPageView::fitToWindow()
{
    QImage image = desktop::newImage(QSize(1, 1), logicalDpiX());
    QPainter painter(&image);
    CDC dc(&painter);
    m_page->fit(&dc, windowPageRect());
}

void GPageView::Rebuild()
{
    DESKTOP_ASSERT_UI_THREAD();
    // The page is not emptied first, so a BuildPage that replaces the content has to clear the old
    // paragraphs itself.
    BuildPage();
    m_page->recalculate(GPage::Rebuilt);
    fitToWindow();
    // Must follow the fit, which sets the width and height used here.
    SetScrollSizes(CSize(m_page->width() + 2 * kMarginX, m_page->height() + 2 * kMarginY));
}

// A total height of 1000 in a viewport of 400 gives the range 0 to 600 with a page step of 400.
// AdjustScrollPosition relies on this pair to get the total back as maximum plus page step.
void GPageView::SetScrollSizes(const CSize& total)
{
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, int(total.cx) - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setRange(0, std::max(0, int(total.cy) - client.height()));
    verticalScrollBar()->setPageStep(client.height());
}

CPoint GPageView::GetScrollPosition() const
{
    return CPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void GPageView::ScrollToPosition(const CPoint& point)
{
    horizontalScrollBar()->setValue(point.x);
    verticalScrollBar()->setValue(point.y);
}

void GPageView::AdjustScrollPosition(int dx, int dy)
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    if (dx)
        h->setValue(gScrollClamp(h->value(), dx, h->maximum() + h->pageStep(), h->pageStep()));
    if (dy)
        v->setValue(gScrollClamp(v->value(), dy, v->maximum() + v->pageStep(), v->pageStep()));
}

CSize GPageView::lineStep() const
{
    const QFontMetrics metrics(m_viewFont, viewport());
    return CSize(4 * metrics.horizontalAdvance(QLatin1Char(' ')), metrics.height());
}

void GPageView::OnScrollPageUp()
{
    AdjustScrollPosition(0, -gScrollPageStep(viewport()->height(), lineStep().cy));
}

void GPageView::OnScrollPageDown()
{
    AdjustScrollPosition(0, gScrollPageStep(viewport()->height(), lineStep().cy));
}

void GPageView::OnScrollPageLeft()
{
    AdjustScrollPosition(-gScrollPageStep(viewport()->width(), lineStep().cx), 0);
}

void GPageView::OnScrollPageRight()
{
    AdjustScrollPosition(gScrollPageStep(viewport()->width(), lineStep().cx), 0);
}

void GPageView::OnScrollHome()
{
    horizontalScrollBar()->setValue(0);
}

void GPageView::OnScrollEnd()
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
}

void GPageView::OnScrollPageEnd()
{
    ScrollToPosition(CPoint(horizontalScrollBar()->maximum(), verticalScrollBar()->maximum()));
}

// A printer gets its rectangle from gPrinterPrintRect. Another device counts as printable over its
// whole area, and a null dc means 96 dpi and an empty area.
void GPageView::GetPrintRect(CDC* dc, CRect& rect) const
{
    QPaintDevice* device = dc ? dc->device() : nullptr;
    if (auto* printer = dynamic_cast<QPrinter*>(device)) {
        rect = gPrinterPrintRect(m_printMargins, *printer);
        return;
    }
    const QRect whole = device ? QRect(0, 0, device->width(), device->height()) : QRect();
    rect = gPrintRect(m_printMargins, dc ? dc->logicalDpiX() : 96, dc ? dc->logicalDpiY() : 96, whole, whole);
}

bool GPageView::OnPreparePrinting(QPrinter& printer)
{
    DESKTOP_ASSERT_UI_THREAD();
    // A page already built is printed as it is; setPageBuilt controls this.
    if (!m_pageBuilt)
        BuildPage();
    m_page->recalculate(GPage::PrintingChanged);
    if (m_dialogRunner)
        return m_dialogRunner(printer);
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
}

int GPageView::OnBeginPrinting(CDC* dc)
{
    DESKTOP_ASSERT_UI_THREAD();
    // Set before the fit, so that from here to OnEndPrinting no paint or resize lays the page out
    // for the window.
    m_printing = true;
    CRect rect;
    GetPrintRect(dc, rect);
    m_page->recalculate(GPage::PrintingChanged);
    m_page->fit(dc, rect);
    return int(m_page->getPageCount());
}

void GPageView::OnPrint(CDC* dc, int pageNumber)
{
    CRect rect;
    GetPrintRect(dc, rect);
    // Page numbers start at 1, indexes at 0. The indexed draw never fits again, so the pagination
    // from OnBeginPrinting holds for the whole job.
    m_page->draw(dc, rect, pageNumber - 1);
}

void GPageView::OnEndPrinting()
{
    // The next paint lays the page out for the window again.
    m_page->recalculate(GPage::PrintingChanged);
    m_printing = false;
    viewport()->update();
}

bool GPageView::printTo(QPrinter& printer)
{
    DESKTOP_ASSERT_UI_THREAD();
    QPainter painter;
    // Leaving here needs no OnEndPrinting, as the job has not begun and the window layout is
    // untouched.
    if (!painter.begin(&printer))
        return false;
    bool ok = true;
    {
        // The inner block ends the life of dc before painter.end(), since it works on that
        // painter.
        CDC dc(&painter);
        const int pages = OnBeginPrinting(&dc);
        for (int i = 1; i <= pages && ok; ++i) {
            // begin has already opened the first sheet, so only later pages ask for one; a failure
            // ends the loop through ok.
            if (i > 1 && !printer.newPage())
                ok = false;
            else
                OnPrint(&dc, i);
        }
    }
    // end() stands first so that it runs even when a page failed.
    ok = painter.end() && ok;
    // Runs after a failed job too; otherwise m_printing would stay set and the window would remain
    // blank.
    OnEndPrinting();
    return ok;
}

bool GPageView::print(QPrinter& printer)
{
    return OnPreparePrinting(printer) && printTo(printer);
}

void GPageView::printPreview()
{
    DESKTOP_ASSERT_UI_THREAD();
    if (!m_pageBuilt)
        BuildPage();
    QPrintPreviewDialog dialog(this);
    // The dialog may ask more than once, for instance after a change of paper. Each request is a
    // full job that paginates again for the printer it passes.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { printTo(*printer); });
    dialog.exec();
}

void GPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    // A print job has the page laid out for the printer until it ends.
    if (m_printing)
        return;
    // Called on each paint until setPageBuilt(true) has been set.
    if (!m_pageBuilt)
        BuildPage();
    CDC dc(&painter);
    CRect rect = windowPageRect();
    const CPoint scroll = GetScrollPosition();
    // The page's top moves up by the scroll position while the bottom stays at the window's:
    // the page draws down to the rectangle's bottom, so moving that too would leave every
    // part of the page below the first window's height blank.
    rect.OffsetRect(-scroll.x, 0);
    // Scrolled down by 300 in a viewport 400 high, the rectangle runs from -294 to 394, and
    // something 500 down the page appears at 206.
    rect.top -= scroll.y;
    m_page->draw(&dc, rect);
    // draw may have fitted the page again, so the ranges are renewed from its size afterwards.
    SetScrollSizes(CSize(m_page->width() + 2 * kMarginX, m_page->height() + 2 * kMarginY));
}

void GPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int width = viewport()->width();
    // Only the width affects the window layout. A page of 576 plus margins of 24 matches a
    // viewport of 600, so a change of height alone skips the fit and just renews the scroll ranges
    // below.
    if (width != 0 && width != m_page->width() + 2 * kMarginX && !m_printing) {
        m_page->recalculate(GPage::Resized);
        fitToWindow();
        viewport()->update();
    }
    SetScrollSizes(CSize(m_page->width() + 2 * kMarginX, m_page->height() + 2 * kMarginY));
}

void GPageView::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_PageUp: OnScrollPageUp(); break;
    case Qt::Key_PageDown: OnScrollPageDown(); break;
    // Home and End move sideways only; with Ctrl they go to the first or last corner of the page.
    case Qt::Key_End: ctrl ? OnScrollPageEnd() : OnScrollEnd(); break;
    case Qt::Key_Home: ctrl ? OnScrollPageHome() : OnScrollHome(); break;
    case Qt::Key_Left: shift ? OnScrollPageLeft() : OnScrollLeft(); break;
    case Qt::Key_Right: shift ? OnScrollPageRight() : OnScrollRight(); break;
    case Qt::Key_Up: OnScrollUp(); break;
    case Qt::Key_Down: OnScrollDown(); break;
    // Returns without accept(), leaving the base class to decide what happens to other keys.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void GPageView::wheelEvent(QWheelEvent* event)
{
    const int lines = m_wheel.add(event->angleDelta().y());
    // A positive delta means the wheel turned up, which lowers the scroll position.
    if (lines)
        AdjustScrollPosition(0, -lines * lineStep().cy);
    // Accepted even when no whole line came out, because the part is already stored in m_wheel.
    event->accept();
}

// Replaces Qt's default handling with a full repaint, since paintEvent places everything from the
// scroll bar values.
void GPageView::scrollContentsBy(int, int)
{
    viewport()->update();
}
