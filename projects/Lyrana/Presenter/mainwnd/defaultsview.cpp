// The defaults tabs: drawing in the formats' looks, the options sheet and the formats' menus.
#include <Presenter/mainwnd/defaultsview.h>

#include <Presenter/app/presenter.h>
#include <Presenter/mainwnd/contextmenu.h>

#include <Trellis/cachedimage.h>
#include <Trellis/gfont.h>

#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace presenter {

namespace {
constexpr int kTabGap = 8;
constexpr int kNarrowTabGap = 2;
constexpr int kTabHeight = 20;
constexpr int kStripHeight = 24;
} // namespace

DefaultsView::DefaultsView(Presenter& app) : m_app(app)
{
    setInitialSize(212, kStripHeight);
    setMinSize(212, kStripHeight);
    app.setDefaultsView(this);
}

DefaultsView::~DefaultsView()
{
    if (m_app.defaultsView() == this)
        m_app.setDefaultsView(nullptr);
    destroyWindow();
}

const char* DefaultsView::label(int tab)
{
    static constexpr const char* labels[kTabCount] = {"  Song  ", "  Bible  ", "  Text  ", "  Images  ", "  Options  "};
    return tab >= 0 && tab < kTabCount ? labels[tab] : "";
}

DefaultsView::TabLook DefaultsView::look(const DisplayConfig& config, int tab)
{
    TabLook result;
    if (tab == kOptionsTab) {
        result.text = 0;
        result.fill = 0xC8C8C8;
        return result;
    }
    const DisplayFormat& format = config.format(tab);
    result.text = tab == kFormatImage ? Color(0xFFFFFF) : format.font.colorText();
    result.fill = format.font.colorBackground();
    result.image = format.backgroundImage;
    return result;
}

std::vector<CRect> DefaultsView::tabRects(const std::vector<int>& labelWidths, int left, int top, int right)
{
    const int count = static_cast<int>(labelWidths.size());
    int64_t labels = 0;
    for (int width : labelWidths)
        labels += std::max(width, 0);
    int gap = kTabGap;
    int64_t room = labels;
    if (count > 0 && left + labels + int64_t(count - 1) * kTabGap > right) {
        gap = kNarrowTabGap;
        room = std::max<int64_t>(int64_t(right) - left - int64_t(count - 1) * gap, count);
    }
    std::vector<CRect> rects;
    int x = left;
    for (int width : labelWidths) {
        const int fitted = labels > room ? std::max(1, int(int64_t(std::max(width, 0)) * room / labels)) : width;
        rects.emplace_back(x, top + 2, x + fitted, top + 2 + kTabHeight);
        x += fitted + gap;
    }
    return rects;
}

int DefaultsView::tabAt(const std::vector<CRect>& rects, CPoint point)
{
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].PtInRect(point))
            return int(i);
    }
    return -1;
}

void DefaultsView::onDraw(XDC& dc)
{
    const DisplayConfig& config = m_app.displayConfig();
    CRect client;
    getClientRect(client);
    dc.FillRect(&client, config.mainBgColor);
    GFont font = config.buttonFont;
    font.select(dc);
    std::vector<int> widths;
    for (int tab = 0; tab < kTabCount; ++tab)
        widths.push_back(dc.GetTextExtent(vell::VLString(label(tab))).cx);
    m_tabs = tabRects(widths, client.left, client.top, client.right);
    for (int tab = 0; tab < kTabCount; ++tab) {
        CRect rect = m_tabs[size_t(tab)];
        const TabLook tabLook = look(config, tab);
        if (tabLook.image && tabLook.image->isLoaded())
            tabLook.image->draw(dc, rect, 0, 255);
        else
            dc.FillRect(&rect, tabLook.fill);
        dc.FrameRect(&rect, 0x646464);
        dc.SetTextColor(tabLook.text);
        dc.drawText(vell::VLString(label(tab)), rect, 5);
    }
    const int end = m_tabs.empty() ? client.left : m_tabs.back().right + kTabGap;
    setMinSize(end - client.left, kStripHeight);
}

void DefaultsView::onLeftMouseButton(int action, CPoint point)
{
    if (action == 1 && tabAt(m_tabs, point) == kOptionsTab)
        m_app.dialogs().options(m_app.dialogParent());
}

void DefaultsView::onRightMouseButton(int action, CPoint point)
{
    if (action != 1)
        return;
    const int tab = tabAt(m_tabs, point);
    std::vector<MenuEntry> entries;
    if (tab >= 0 && tab <= 2)
        entries = {{30012, "Set &Effect"}, {30017, "Set &Background"}, {30016, "Set &Font"}};
    else if (tab == 3)
        entries = {{30012, "Set &Effect"}, {30017, "Set &Background"}};
    else
        return;
    m_app.setMenuScope(kScopeSongFormat + tab);
    const int chosen = runContextMenu(widget(), entries, widget()->mapToGlobal(QPoint(point.x, point.y)));
    if (chosen)
        m_app.onCommand(chosen);
}

} // namespace presenter
