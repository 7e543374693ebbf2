// MonitorWnd: the trace list's measuring, drawing, scrolling, menu and log file.
#include <Cuewatch/monitorwnd.h>

#include <Trellis/gfont.h>
#include <Trellis/htmlmessagebox.h>
#include <Trellis/qtext.h>
#include <Trellis/xmemdc.h>

#include <desktop/appmessage.h>

#include <QFileDialog>
#include <QMenu>
#include <QWidget>

#include <algorithm>

using vell::VLString;

namespace cuewatch {

namespace {

constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kBlack = 0x000000;
// The two blanks at the end are measured with the digits and so make the gap between the time and
// the text column.
const VLString kTimeSample("00:00:00  ");

GFont listFont()
{
    return GFont(VLString("Arial"), 8.0, 0, kBlack);
}

// An empty string means that the user cancelled, and saveLog() then writes nothing.
VLString askSavePathWithDialog(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
    // The dialog adds the default extension itself, so its overwrite question is about the
    // file that will really be written.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return VLString();
    return trellis::toVLString(dialog.selectedFiles().constFirst());
}

} // namespace

// Only showError gets a default here. An empty askSavePath makes saveLog() open the real dialog,
// which needs the window as its parent, and an empty chooseLeader leaves the menu entry without
// effect.
MonitorWnd::MonitorWnd()
{
    showError = [](const VLString& text) { HtmlMessageBox(text, MB_ICONEXCLAMATION | MB_OK); };
}

MonitorWnd::~MonitorWnd() = default;

void MonitorWnd::addLine(const VLString& text)
{
    addLine(text, vell::VLLocalTime::now());
}

void MonitorWnd::addLine(const VLString& text, const vell::VLLocalTime& time)
{
    // The line must be in the log before the flag is tested. If the flag is already set, the
    // coming update clears it first and reads the log afterwards, so it finds this line. In the
    // reverse order an update could run between the two steps and miss it.
    m_log.addLine(text, time);
    // One posted message and one update stand for every line added before the update. Without
    // a window nothing is posted (onCreate shows these lines), and the next line must try again.
    if (!m_updatePending.exchange(true) && !desktop::postAppMessage(m_window.load(), kMsgLinesAdded, 0, 0))
        m_updatePending.store(false);
}

void MonitorWnd::onAppMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMsgLinesAdded) {
        // The flag stays set during this wait, so lines added within the frame post nothing and
        // are shown by the same update.
        setTimer(kFrameTimer, kFrameMs);
        return;
    }
    PKChildWnd::onAppMessage(message, wParam, lParam);
}

void MonitorWnd::onTimer(int timerId)
{
    if (timerId != kFrameTimer) {
        PKChildWnd::onTimer(timerId);
        return;
    }
    // The timer serves one update; the next kMsgLinesAdded sets it again.
    killTimer(kFrameTimer);
    // Cleared before the list is read: a line added from now on posts again, so none is left
    // unshown.
    m_updatePending.store(false);
    linesAdded();
}

void MonitorWnd::linesAdded()
{
    ++m_updates;
    m_scroll.showEnd(int(m_log.size()));
    updateScrollBar();
    invalidate();
}

void MonitorWnd::clear()
{
    // This is the window thread already, so the view is refreshed at once instead of through a
    // posted message. An update still pending does no harm: it only shows the end of the list
    // again.
    m_log.clear();
    linesAdded();
}

void MonitorWnd::saveLog()
{
    const VLString path = askSavePath ? askSavePath() : askSavePathWithDialog(widget());
    if (path.isEmpty())
        return;
    if (m_log.save(path) != VL_STATUS_SUCCESS && showError)
        showError(VLString("Unable to create file"));
}

void MonitorWnd::onCreate()
{
    PKChildWnd::onCreate();
    // The id is stored before the list is read below. A worker that still saw no window had put
    // its line into the log by then, so linesAdded() finds it; a later one can post.
    m_window.store(windowId());
    // An update a former window was waiting for went with it.
    m_updatePending.store(false);
    measure();
    // Lines added before the window existed are shown now.
    linesAdded();
}

void MonitorWnd::measure()
{
    CDC measuring;
    XDC dc(&measuring);
    GFont font = listFont();
    const CFont previous = font.select(dc);
    const CSize extent = dc.getTextExtent(kTimeSample, 10000, XDC_NOWRAP);
    dc.SelectObject(&previous);
    // At least 1, because onSize() and onDraw() divide by the line height.
    m_lineHeight = std::max(1, int(extent.cy));
    m_timeWidth = int(extent.cx);
}

void MonitorWnd::onSize(UINT type, int cx, int cy)
{
    PKChildWnd::onSize(type, cx, cy);
    // A size message may come before onCreate() has measured the font, and the division below
    // needs a line height.
    if (m_lineHeight == 0)
        measure();
    CRect client;
    getClientRect(client);
    // Only whole lines count as the page: a client height of 205 with lines of 14 gives a page of
    // 14, and the 9 pixels left over belong to no line.
    m_scroll.resize(int(m_log.size()), int(client.Height()) / m_lineHeight);
    updateScrollBar();
    invalidate();
}

void MonitorWnd::updateScrollBar()
{
    PKScrollInfo info;
    info.minimum = 0;
    // An empty list has maximum -1, which the scroll bar gets as 0.
    info.maximum = std::max(0, m_scroll.maximum);
    info.page = m_scroll.page;
    info.position = m_scroll.position;
    setScrollInfo(pk::SB_VERT, info);
}

void MonitorWnd::onDraw(XDC& target)
{
    XMemDC dc(target);
    CRect client;
    getClientRect(client);
    dc.FillRect(&client, kWhite);
    // One row more than the page, for the line cut off at the bottom edge: a height of 205 with
    // lines of 14 draws 15 rows.
    const int rows = m_lineHeight > 0 ? int(client.Height()) / m_lineHeight + 1 : 0;
    // Just the visible entries are copied, under the log's mutex, so workers can go on adding
    // lines during the drawing. If the log has shrunk since the last update, the copy is shorter
    // or empty.
    const std::vector<MonitorLog::Entry> shown = m_log.entries(size_t(std::max(0, m_scroll.position)), size_t(rows));
    GFont font = listFont();
    const CFont previous = font.select(dc);
    int y = client.top;
    for (const MonitorLog::Entry& entry : shown) {
        // When the height is an exact multiple of the line height, the extra row starts right at
        // the bottom edge and is left out: with 140 and 14 the eleventh row would start at 140.
        if (y >= client.bottom)
            break;
        CRect timeRect(client.left, y, client.left + m_timeWidth, y + m_lineHeight);
        dc.drawText(MonitorLog::clockText(entry.time), timeRect, XDC_NOWRAP);
        CRect textRect(client.left + m_timeWidth, y, client.right, y + m_lineHeight);
        dc.drawText(entry.text, textRect, XDC_NOWRAP);
        y += m_lineHeight;
    }
    // The old font goes back in before the local font is destroyed, so the context is not left
    // with a font that is gone.
    dc.SelectObject(&previous);
}

void MonitorWnd::onCommand(int id)
{
    switch (id) {
    case kCmdClear:
        clear();
        break;
    case kCmdSaveLog:
        saveLog();
        break;
    case kCmdSelectLeader:
        if (chooseLeader)
            chooseLeader();
        break;
    case kCmdAbout:
        break; // the entry has no effect
    default:
        PKChildWnd::onCommand(id);
        break;
    }
}

void MonitorWnd::onRightMouseButton(int action, CPoint point)
{
    if (action != 1 || !widget())
        return;
    // Built at the first click and then kept. Each entry goes through onCommand() with its id, so
    // the menu has no second copy of what a command does.
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>(widget());
        const auto add = [this](const char* text, int id) {
            m_menu->addAction(QString::fromUtf8(text), [this, id] { onCommand(id); });
        };
        add("&Clear", kCmdClear);
        add("&Save Log", kCmdSaveLog);
        m_menu->addSeparator();
        add("S&elect Leader", kCmdSelectLeader);
        m_menu->addSeparator();
        add("&About", kCmdAbout);
    }
    // popup() returns while the menu is still open, so the menu has to be a member and not a
    // local. The click is in window coordinates and Qt wants screen ones.
    m_menu->popup(widget()->mapToGlobal(QPoint(point.x, point.y)));
}

// Each scroll handler passes its step's result through here, so a step at either end of the list
// repaints nothing.
void MonitorWnd::scrolled(bool moved)
{
    if (!moved)
        return;
    updateScrollBar();
    invalidate();
}

void MonitorWnd::onMouseWheel(UINT, int delta, CPoint)
{
    scrolled(m_scroll.wheel(delta));
}

void MonitorWnd::onVScroll(int position)
{
    // track() clamps the position, so a value beyond the list cannot take the view out of it.
    scrolled(m_scroll.track(position));
}

void MonitorWnd::onScrollUp()
{
    scrolled(m_scroll.lineUp());
}

void MonitorWnd::onScrollDown()
{
    scrolled(m_scroll.lineDown());
}

void MonitorWnd::onScrollPageUp()
{
    scrolled(m_scroll.pageUp());
}

void MonitorWnd::onScrollPageDown()
{
    scrolled(m_scroll.pageDown());
}

void MonitorWnd::onScrollPageHome()
{
    scrolled(m_scroll.top());
}

void MonitorWnd::onScrollPageEnd()
{
    scrolled(m_scroll.bottom());
}

} // namespace cuewatch
