// DefaultsView: the strip of five tabs under the "Defaults" header. The Song, Bible, Text and
// Images tabs are painted in their formats' colours or background pictures (so the strip is a
// preview too) and open the formats' menus on a right click; Options opens the options sheet.
// Window thread only.
#ifndef PRESENTER_MAINWND_DEFAULTSVIEW_H
#define PRESENTER_MAINWND_DEFAULTSVIEW_H

#include <Presenter/models/displayconfig.h>

#include <Panekit/pkchildwnd.h>

#include <limits>
#include <vector>

namespace presenter {

class Presenter;

class DefaultsView : public PKChildWnd {
public:
    static constexpr int kTabCount = 5;
    static constexpr int kOptionsTab = 4;

    // The tab's look: text colour, and the fill picture (when it has one) or colour.
    struct TabLook {
        Color text = 0;
        Color fill = 0;
        CachedImageRef image;
    };

    explicit DefaultsView(Presenter& app);
    ~DefaultsView() override;

    static const char* label(int tab);
    static TabLook look(const DisplayConfig& config, int tab);
    // The tabs' rectangles from the labels' widths, left to right from left at top + 2. Tabs
    // that would reach past right share the width up to it, so that the last one, Options, is
    // never cut off: first the gaps narrow, then the blanks around the words (captionWidths:
    // the words' own widths, none when empty) give way alike, and only when the words alone
    // do not fit are the tabs narrowed in proportion.
    static std::vector<CRect> tabRects(const std::vector<int>& labelWidths, int left, int top,
                                       int right = std::numeric_limits<int>::max(),
                                       const std::vector<int>& captionWidths = {});
    // The width the strip needs to show every word whole: the words, the narrow gaps and a
    // pixel of blank on each side of each word.
    static int wholeCaptionsWidth(const std::vector<int>& captionWidths);
    // The first tab holding point; -1 when none.
    static int tabAt(const std::vector<CRect>& rects, CPoint point);

    const std::vector<CRect>& tabs() const noexcept { return m_tabs; }

    void onDraw(XDC& dc) override;
    void onLeftMouseButton(int action, CPoint point) override;
    void onRightMouseButton(int action, CPoint point) override;

private:
    Presenter& m_app;
    std::vector<CRect> m_tabs;
};

} // namespace presenter

#endif
