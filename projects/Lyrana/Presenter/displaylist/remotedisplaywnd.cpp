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

#include <QMouseEvent>
#include <QPainter>

namespace presenter {

using vell::VLString;

namespace {

constexpr UINT kFitToColumn = 0xD00006; // scaled, keeping the aspect, fitted to the width, centred
constexpr Color kPreviewFrame = 0x646464;

} // namespace

RemoteDisplayWnd::RemoteDisplayWnd(IPresenter& app, RemoteDisplayManager& displays, QWidget* parent)
    : QWidget(parent), dialogs(DisplayRowDialogs::platform()), m_app(app), m_displays(displays),
      m_registration(this)
{
    setMinimumSize(174, 150);
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    rows(nullptr);
}

void RemoteDisplayWnd::rows(XDC* dc)
{
    const std::vector<RemoteDisplayRef> displays = m_displays.activeDisplays();
    m_displayCount = int(displays.size());
    const CRect client(0, 0, width(), height());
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
        const CRect rowRect(4, top, client.right - 4, client.bottom);
        const int titleHeight = measure.getTextHeight(title, rowRect.Width() - 4, XDC_CENTER);
        RowState state{row->connected, row->closeOnExit, row->status.flags(), row->status.size()};
        const DisplayRowLayout layout = layoutDisplayRow(rowRect, titleHeight, state, imageSize);
        display->rowRect = CRect(rowRect.left, rowRect.top, rowRect.right, rowRect.top + layout.height);
        display->rowHeight = layout.height;
        for (size_t i = 0; i < layout.buttons.size(); ++i)
            display->buttonRects[i] = layout.buttons[i];
        if (dc) {
            CRect titleRect = layout.title;
            dc->drawText(title, titleRect, XDC_CENTER);
            if (row->connected) {
                dc->FrameRect(&layout.preview, kPreviewFrame);
                CRect inner = layout.preview;
                inner.DeflateRect(1, 1);
                ProjectorDisplay preview = *row->preview; // the display thread rendered it
                preview.draw(*dc, inner);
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
        GFont font(VLString("Arial"), 10, 0, 0xFFFFFF);
        CFont previous = font.select(dc);
        CRect text = client;
        dc.drawText(VLString("No Active Displays"), text, XDC_CENTER | XDC_VCENTER | XDC_NOWRAP);
        dc.SelectObject(&previous);
        return;
    }
    rows(&dc);
}

RowClickResult RemoteDisplayWnd::click(const QPoint& point)
{
    RowClickContext context{m_app, m_displays, m_app.options(), dialogs, window()};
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
