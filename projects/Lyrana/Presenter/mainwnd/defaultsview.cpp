// The defaults tabs: drawing in the formats' looks, the options sheet and the formats' menus.
#include <Presenter/mainwnd/defaultsview.h>

#include <Presenter/app/presenter.h>
#include <Presenter/mainwnd/contextmenu.h>
#include <Presenter/models/viewpictures.h>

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

std::vector<CRect> DefaultsView::tabRects(const std::vector<int>& labelWidths, int left, int top, int right,
                                          const std::vector<int>& captionWidths)
{
    const int count = static_cast<int>(labelWidths.size());
    // Each tab's width with its blanks and without (the word alone, at most the label).
    std::vector<int64_t> full(labelWidths.size()), word(labelWidths.size());
    int64_t labels = 0, words = 0;
    for (int i = 0; i < count; ++i) {
        full[size_t(i)] = std::max(labelWidths[size_t(i)], 0);
        const int caption = size_t(i) < captionWidths.size() ? captionWidths[size_t(i)] + 2 : labelWidths[size_t(i)];
        word[size_t(i)] = std::clamp<int64_t>(caption, 0, full[size_t(i)]);
        labels += full[size_t(i)];
        words += word[size_t(i)];
    }
    int gap = kTabGap;
    int64_t room = labels;
    if (count > 0 && left + labels + int64_t(count - 1) * kTabGap > right) {
        gap = kNarrowTabGap;
        room = std::max<int64_t>(int64_t(right) - left - int64_t(count - 1) * gap, count);
    }
    std::vector<CRect> rects;
    int x = left;
    for (int i = 0; i < count; ++i) {
        int64_t fitted = full[size_t(i)];
        if (labels > room && words <= room) // the blanks give way, each tab alike
            fitted = word[size_t(i)] + (full[size_t(i)] - word[size_t(i)]) * (room - words) / std::max<int64_t>(1, labels - words);
        else if (labels > room) // not even the words fit: every tab narrowed in proportion
            fitted = std::max<int64_t>(1, word[size_t(i)] * room / std::max<int64_t>(1, words));
        rects.emplace_back(x, top + 2, x + int(fitted), top + 2 + kTabHeight);
        x += int(fitted) + gap;
    }
    return rects;
}

int DefaultsView::wholeCaptionsWidth(const std::vector<int>& captionWidths)
{
    int width = 0;
    for (int caption : captionWidths)
        width += std::max(caption, 0) + 2;
    return width + std::max<int>(0, int(captionWidths.size()) - 1) * kNarrowTabGap;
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
    // A label is its word with as many blanks after it as before it; the blanks before are
    // measured (an extent may leave trailing blanks out) and counted twice.
    std::vector<int> widths, captions;
    for (int tab = 0; tab < kTabCount; ++tab) {
        const vell::VLString text(label(tab));
        int end = text.length();
        while (end > 0 && text[end - 1] == u' ')
            --end;
        captions.push_back(dc.GetTextExtent(text.trimmed()).cx);
        const int blanks = dc.GetTextExtent(text.left(end)).cx - captions.back();
        widths.push_back(captions.back() + 2 * std::max(blanks, 0));
    }
    m_tabs = tabRects(widths, client.left, client.top, client.right, captions);
    for (int tab = 0; tab < kTabCount; ++tab) {
        CRect rect = m_tabs[size_t(tab)];
        const TabLook tabLook = look(config, tab);
        if (tabLook.image && tabLook.image->isLoaded())
            drawViewPicture(m_app, dc, tabLook.image, rect, 0);
        else
            dc.FillRect(&rect, tabLook.fill);
        dc.FrameRect(&rect, 0x646464);
        dc.SetTextColor(tabLook.text);
        // Never wrapped: a word that wrapped would lose its last letters below the tab. A tab
        // narrower than its label shows the word without the blanks, centred.
        const bool whole = rect.Width() >= widths[size_t(tab)];
        dc.drawText(whole ? vell::VLString(label(tab)) : vell::VLString(label(tab)).trimmed(), rect,
                    XDC_CENTER | XDC_VCENTER | XDC_NOWRAP);
    }
    // The strip asks for the room that shows every word whole, not for the room it was given.
    const int end = m_tabs.empty() ? client.left : m_tabs.back().right + kTabGap;
    setMinSize(std::max(end - client.left, wholeCaptionsWidth(captions)), kStripHeight);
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
