// The display list window: painting the rows from the snapshots, clicks and the repaint
// message.
#include <Presenter/displaylist/remotedisplaywnd.h>

#include <Presenter/displaylist/displayrowlayout.h>
#include <Presenter/ipresenter.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Beamcore/displayregion.h>

#include <Trellis/gfont.h>
#include <Trellis/ximage.h>
#include <Trellis/xdc.h>

#include <Trellis/imageplacement.h>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace presenter {

using vell::VLString;

namespace {

constexpr UINT kFitToColumn = 0xD00006; // scaled, keeping the aspect, fitted to the width, centred
constexpr Color kPreviewFrame = 0x646464;
constexpr DWORD kNoticeColour = 0x5050FF; // a light red

constexpr DWORD kNoticeBand = 0x202020;

// The notice of the last item over the foot of the preview, so that it never moves the rows:
// a band as high as its wrapped lines (at most the preview's height) in the title font.
void drawNotice(XDC& dc, const VLString& notice, const CRect& preview)
{
    if (notice.isEmpty() || preview.IsRectEmpty())
        return;
    const int height = std::min(dc.getTextHeight(notice, preview.Width() - 4, XDC_CENTER), preview.Height());
    CRect band(preview.left, preview.bottom - height, preview.right, preview.bottom);
    dc.FillRect(&band, kNoticeBand);
    CRect text(band.left + 2, band.top, band.right - 2, band.bottom);
    const DWORD colour = dc.setTextColor(kNoticeColour);
    dc.drawText(notice, text, XDC_CENTER);
    dc.setTextColor(colour);
}

} // namespace

RemoteDisplayWnd::RemoteDisplayWnd(IPresenter& app, RemoteDisplayManager& displays, LocalProjectors& localProjectors,
                                   QWidget* parent)
    : QWidget(parent), dialogs(DisplayRowDialogs::platform()), m_app(app), m_displays(displays),
      m_localProjectors(localProjectors), m_registration(this), m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setMinimumSize(174, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scrollBar->setSingleStep(20);
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { update(); });
}

void RemoteDisplayWnd::onAppMessage(UINT message, WPARAM, LPARAM)
{
    if (message == kDisplayListMessage)
        update();
}

bool RemoteDisplayWnd::event(QEvent* event)
{
    if (desktop::dispatchAppMessage(event, *this))
        return true;
    return QWidget::event(event);
}

void RemoteDisplayWnd::layoutRows()
{
    layoutAndDraw(nullptr);
}

int RemoteDisplayWnd::scrollPosition() const
{
    return m_scrollBar->value();
}

int RemoteDisplayWnd::maxScrollPosition() const
{
    return m_scrollBar->maximum();
}

void RemoteDisplayWnd::scrollTo(int position)
{
    m_scrollBar->setValue(position);
}

void RemoteDisplayWnd::layoutAndDraw(XDC* dc)
{
    // The rows at the full width when they fit; else beside the scroll bar, scrolled.
    const int barWidth = m_scrollBar->sizeHint().width();
    const int fullHeight = rows(nullptr, width(), 0, false);
    const bool scrolling = fullHeight > height();
    const int columnWidth = scrolling ? std::max(width() - barWidth, 0) : width();
    const int contentHeight = scrolling ? rows(nullptr, columnWidth, 0, false) : fullHeight;
    m_scrollBar->setRange(0, std::max(contentHeight - height(), 0));
    m_scrollBar->setPageStep(std::max(height(), 1));
    m_scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    m_scrollBar->setVisible(scrolling);
    rows(dc, columnWidth, -m_scrollBar->value(), true);
}

int RemoteDisplayWnd::rows(XDC* dc, int columnWidth, int offset, bool place)
{
    const std::vector<RemoteDisplayRef> displays = m_displays.activeDisplays();
    m_displayCount = int(displays.size());
    auto imageSize = [this](int id) {
        const XImage* image = m_app.uiImage(id);
        return image ? image->size() : CSize(0, 0);
    };
    // The title font measures on a scratch surface when there is nothing to draw on.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter scratchPainter(&scratch);
    CDC scratchCdc(&scratchPainter);
    XDC scratchDc(scratchCdc);
    XDC& measure = dc ? *dc : scratchDc;
    GFont titleFont(VLString("Arial"), 7, 0, 0xFFFFFF);

    int top = 4;
    for (const RemoteDisplayRef& display : displays) {
        const auto row = display->rowSnapshot();
        const VLString title = row->title();
        CFont previous = titleFont.select(measure);
        const CRect rowRect(4, top + offset, columnWidth - 4, height());
        const int textWidth = rowRect.Width() - 4;
        const int titleHeight = measure.getTextHeight(title, textWidth, XDC_CENTER);
        RowState state{row->connected, row->closeOnExit, row->status.flags(), row->status.size()};
        const DisplayRowLayout layout = layoutDisplayRow(rowRect, titleHeight, state, imageSize);
        CRect inner = layout.preview;
        inner.DeflateRect(1, 1);
        if (place) {
            display->rowRect = CRect(rowRect.left, rowRect.top, rowRect.right, rowRect.top + layout.height);
            display->rowHeight = layout.height;
            for (size_t i = 0; i < layout.buttons.size(); ++i)
                display->buttonRects[i] = layout.buttons[i];
            if (row->connected)
                display->setPreviewSize(inner.Width(), inner.Height());
        }
        if (dc) {
            CRect titleRect(layout.title.left, layout.title.top, layout.title.right, layout.title.top + titleHeight);
            dc->drawText(title, titleRect, XDC_CENTER);
            if (row->connected) {
                dc->FrameRect(&layout.preview, kPreviewFrame);
                // The display thread drew the picture at this size: it is only copied here.
                const MXImage& picture = row->preview->backBuffer();
                if (picture.isLoaded() && !picture.getImage().isNull())
                    picture.draw(*dc, inner, XIMAGE_SCALE, 255);
                else
                    dc->FillRect(&inner, DWORD(0)); // black, as a display without a picture
                drawNotice(*dc, row->notice, inner);
            } else {
                dc->FillRect(&layout.preview, row->status.colorPageBackground());
                dc->setTextColor(row->status.colorText(REGION_BODY));
                CRect textRect = layout.preview;
                dc->drawText(row->status.text(), textRect, XDC_CENTER | XDC_VCENTER);
            }
            for (size_t i = 0; i < layout.buttons.size(); ++i) {
                const XImage* image = layout.images[i] >= 0 ? m_app.uiImage(layout.images[i]) : nullptr;
                if (image == nullptr || layout.buttons[i].IsRectEmpty())
                    continue;
                const bool leftColumn = i == kButtonOnOff || i == kButtonFreeze || i == kButtonFilter || i == kButtonRemove;
                image->draw(*dc, layout.buttons[i], leftColumn ? kFitToColumn : 0u);
            }
        }
        measure.SelectObject(&previous);
        top += layout.height + 8;
    }
    return top - 4;
}

void RemoteDisplayWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CDC cdc(&painter);
    XDC dc(cdc);
    const CRect client(0, 0, width(), height());
    dc.FillRect(&client, m_app.displayConfig().mainBgColor);
    if (m_displays.activeDisplays().empty()) {
        m_displayCount = 0;
        m_scrollBar->setVisible(false);
        GFont font(VLString("Arial"), 10, 0, 0xFFFFFF);
        CFont previous = font.select(dc);
        CRect text = client;
        dc.drawText(VLString("No Active Displays"), text, XDC_CENTER | XDC_VCENTER | XDC_NOWRAP);
        dc.SelectObject(&previous);
        return;
    }
    layoutAndDraw(&dc);
}

void RemoteDisplayWnd::wheelEvent(QWheelEvent* event)
{
    if (!m_scrollBar->isVisible()) {
        QWidget::wheelEvent(event);
        return;
    }
    // Three steps of 20 pixels per notch of the wheel.
    m_scrollBar->setValue(m_scrollBar->value() - event->angleDelta().y() * 60 / 120);
    event->accept();
}

void RemoteDisplayWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRows();
}

RowClickResult RemoteDisplayWnd::click(const QPoint& point)
{
    RowClickContext context{m_app, m_localProjectors, dialogs, window()};
    // A copy of the list with a reference to each display: no lock is held while a dialog
    // runs, and removing a display from its row leaves the walk alone.
    RowClickResult outcome = RowClickResult::None;
    for (const RemoteDisplayRef& display : m_displays.activeDisplays()) {
        const RowClickResult result = clickDisplayRow(display, CPoint(point.x(), point.y()), context);
        if (result == RowClickResult::Handled)
            return result;
        if (result == RowClickResult::FilterOnly)
            outcome = result;
    }
    return outcome;
}

void RemoteDisplayWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        click(event->position().toPoint());
}

desktop::WindowId displayListWindowId(QWidget* window)
{
    auto* list = dynamic_cast<RemoteDisplayWnd*>(window);
    return list ? list->windowId() : desktop::WindowId::none;
}

} // namespace presenter
