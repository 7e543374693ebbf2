/* XTextStatic: a static that draws its text through the drawing context with its own font and
 * XDC text flags: alignment, outline and drop shadow (the options pages' text previews use it).
 * It shares the colours, border, padding and text of CColorStatic. UI thread only. */
#ifndef TRELLIS_TEXTSTATIC_H
#define TRELLIS_TEXTSTATIC_H

#include <Trellis/staticcontrol.h>

class XTextStatic : public trellis::StaticControl {
public:
    /* The font starts as the widget's font; no text flags; shadow RGB(100, 100, 100) at
     * (3, 3); outline black, 1 pixel. */
    explicit XTextStatic(COLORREF textColor = CLR_DEFAULT, COLORREF backgroundColor = CLR_DEFAULT,
                         BorderStyle borderStyle = BorderFromStyles, QWidget* parent = nullptr);
    ~XTextStatic() override;

    /* The font and the XDC text flags (XDC_CENTER, XDC_OUTLINE, XDC_SHADOW ...). */
    void SetTextStyle(const GFont& font, int textFlags);
    void SetOutlineStyle(int width, COLORREF color);
    void SetShadowStyle(int x, int y, COLORREF color);
    void SetShadowStyle(int offset, COLORREF color) { SetShadowStyle(offset, offset, color); }

    const GFont& textStyleFont() const noexcept { return ownFont(); }
    int textFlags() const noexcept { return m_textFlags; }

    void paintText(CDC& dc, CRect& rect) override;

private:
    int m_textFlags = 0;
    COLORREF m_shadowColor = RGB(100, 100, 100);
    int m_shadowX = 3;
    int m_shadowY = 3;
    COLORREF m_outlineColor = 0;
    int m_outlineWidth = 1;
};

#endif
