/* StaticControl: what the coloured static (CColorStatic) and the text static (XTextStatic)
 * share: the stored window text, text and background colours, border style, padding, the
 * optional own font, the static's style words, and the painting order: border, background,
 * then the text inside the border and the padding. Widgets: UI thread only. */
#ifndef TRELLIS_STATICCONTROL_H
#define TRELLIS_STATICCONTROL_H

#include <QWidget>

#include <Trellis/gfont.h>
#include <Trellis/staticstyle.h>
#include <desktop/dc.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

namespace trellis {

class StaticControl : public QWidget {
public:
    enum BorderStyle {
        BorderFromStyles = 0, // from SS_SUNKEN, WS_EX_CLIENTEDGE and WS_EX_STATICEDGE
        BorderNone = 1,
        BorderFlat = 2,   // one pixel in the border colour
        BorderSunken = 3,
        BorderRaised = 4,
        BorderEtched = 5,
        BorderBump = 6,
    };

    ~StaticControl() override;

    /* CLR_DEFAULT gives the system's window-text colour (resolved now). */
    void SetTextColor(COLORREF color);
    COLORREF GetTextColor() const noexcept { return m_textColor; }
    /* CLR_DEFAULT gives the system's button-face colour (resolved now); CLR_NONE makes the
     * background transparent (not painted). */
    void SetBackgroundColor(COLORREF color);
    COLORREF GetBackgroundColor() const noexcept { return m_backgroundColor; }
    void SetBorderStyle(BorderStyle style, COLORREF borderColor = 0);
    BorderStyle GetBorderStyle() const noexcept { return m_borderStyle; }
    /* Pixels kept free on every side of the text. */
    void SetPadding(int pixels);
    int GetPadding() const noexcept { return m_padding; }
    /* Pixels the border took at the last painting. */
    int borderWidth() const noexcept { return m_borderWidth; }

    /* The window text: stored here, the control repaints. */
    void SetWindowText(const vell::VLString& text);
    const vell::VLString& GetWindowText() const noexcept { return m_text; }
    /* Copies at most size - 1 characters and a terminator; returns the number copied (0 for
     * a size of 0 or a null buffer). */
    int GetWindowText(WCHAR* buffer, int size) const;
    int GetWindowTextLength() const noexcept { return int(m_text.length()); }

    /* The static's style words (SS_ and WS_ bits of staticstyle.h); changes repaint. */
    DWORD GetStyle() const noexcept { return m_style; }
    DWORD GetExStyle() const noexcept { return m_exStyle; }
    void ModifyStyle(DWORD remove, DWORD add);
    void ModifyStyleEx(DWORD remove, DWORD add);

    /* The area inside the frame that WS_BORDER draws, in widget coordinates. */
    CRect clientRect() const;

    virtual void paintBorder(CDC& dc, CRect& rect);
    virtual void paintBackground(CDC& dc, CRect& rect);
    virtual void paintText(CDC& dc, CRect& rect) = 0;

protected:
    StaticControl(COLORREF textColor, COLORREF backgroundColor, BorderStyle borderStyle, QWidget* parent);

    /* The font the text is drawn in: the own font when on, else the widget's. */
    GFont textFont() const;
    bool usesOwnFont() const noexcept { return m_ownFont; }
    void setOwnFont(const GFont& font);
    void useWidgetFont() noexcept { m_ownFont = false; }
    GFont& ownFont() noexcept { return m_font; }
    const GFont& ownFont() const noexcept { return m_font; }
    /* Invalidates and, when redraw is set, repaints at once. */
    void redrawNow(int redraw);

    void paintEvent(QPaintEvent* event) override;

private:
    vell::VLString m_text;
    COLORREF m_textColor = 0;
    COLORREF m_backgroundColor = 0;
    BorderStyle m_borderStyle = BorderFromStyles;
    COLORREF m_borderColor = 0;
    int m_borderWidth = 0;
    int m_padding = 0;
    bool m_ownFont = false;
    GFont m_font;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
};

} // namespace trellis

#endif
