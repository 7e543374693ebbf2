/* CHtmlStatic: a static that shows its window text in the suite's HTML subset (htmllayout.h),
 * wrapped inside the control, with SS_CENTERIMAGE centring the text block vertically. It keeps
 * where each link was drawn at the last painting, shows a hand over links (a no-entry sign
 * over a link without a target) and opens a clicked link's target.
 *
 * Targets open only through the desktop (desktop::openLink): a target with a URL scheme
 * ("https:", "mailto:", "file:") as a web address, anything else as a local path, relative to
 * the current folder, with a "#" or "?" suffix kept as the URL's fragment or query. No command
 * line is ever built from a target. Callers put outside text into markup only through
 * htmlEscape(), so a song named "<a href=...>" is shown, never made a link.
 * Widgets: UI thread only. measureText and getLineCharCount: any thread that owns the DC. */
#ifndef TRELLIS_HTMLSTATIC_H
#define TRELLIS_HTMLSTATIC_H

#include <QUrl>

#include <Trellis/colorstatic.h>
#include <Trellis/htmllayout.h>

class CHtmlStatic : public CColorStatic {
public:
    enum MeasureMode { MeasurePaint = 0, MeasureOneLine = 1, MeasureWrapped = 2 };

    explicit CHtmlStatic(COLORREF textColor = CLR_DEFAULT, COLORREF backgroundColor = CLR_DEFAULT,
                         BorderStyle borderStyle = BorderFromStyles, QWidget* parent = nullptr);
    ~CHtmlStatic() override;

    /* Lays text out in font without drawing. MeasurePaint leaves size and lines unchanged;
     * MeasureOneLine measures without wrapping; MeasureWrapped wraps at size.cx. size receives
     * the widest x and the bottom reached, lines 1 + line breaks + 2 x paragraphs. */
    static void measureText(CDC& dc, const LOGFONT& font, const vell::VLString& text, CSize& size, int& lines,
                            MeasureMode mode);
    static void measureText(CDC& dc, const GFont& font, const vell::VLString& text, CSize& size, int& lines,
                            MeasureMode mode);
    /* How many leading characters of text fit width pixels in the DC's current font, by
     * words or by characters (htmlFitText); size receives the extent that decided it. */
    static int getLineCharCount(CDC& dc, const vell::VLString& text, int unused, int width, bool words, CSize& size);

    /* Where a link target opens; an empty URL for an empty target. */
    static QUrl linkUrl(const QString& target);

    /* Opens a clicked link's target (nothing for an empty one). Programs override it to handle
     * their own targets. */
    virtual void onClickLink(const vell::VLString& target);

    void paintText(CDC& dc, CRect& rect) override;
    /* One painting pass of text in font (its colour is the text colour) over rect. */
    virtual void paintText(CDC& dc, CRect& rect, const GFont& font, const vell::VLString& text);

    /* The layout of the last painting: its runs and the links that hit-testing uses. */
    const trellis::HtmlLayout& lastLayout() const noexcept { return m_layout; }
    /* The first link whose drawn text holds the point; null when none does. */
    const trellis::HtmlLink* findLink(CPoint point) const noexcept { return m_layout.findLink(point); }

protected:
    void clearLinks() { m_layout = trellis::HtmlLayout(); }
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    trellis::HtmlLayout m_layout;
};

#endif
