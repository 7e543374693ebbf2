/* CColorStatic: a static text in its own colours, border style, padding and optional font,
 * aligned by its style word (SS_LEFT, SS_CENTER, SS_RIGHT; SS_CENTERIMAGE centres the text
 * block vertically) and word-wrapped. A disabled control draws its text embossed. It is the
 * base of the HTML text control and of the progress static. UI thread only. */
#ifndef TRELLIS_COLORSTATIC_H
#define TRELLIS_COLORSTATIC_H

#include <Trellis/staticcontrol.h>

class CColorStatic : public trellis::StaticControl {
public:
    /* CLR_DEFAULT colours are the system's window-text and button-face colours. */
    explicit CColorStatic(COLORREF textColor = CLR_DEFAULT, COLORREF backgroundColor = CLR_DEFAULT,
                          BorderStyle borderStyle = BorderFromStyles, QWidget* parent = nullptr);
    ~CColorStatic() override;

    /* Set a colour; a non-zero redraw repaints at once. */
    void SetTextColour(COLORREF color, int redraw);
    void SetBackgroundColour(COLORREF color, int redraw);
    /* Transparent background. */
    void UseDefaultBackgroundColor() { SetBackgroundColor(CLR_NONE); }

    /* Own font on with this face, size in points and GFont style bits. */
    void SetFontInfo(const vell::VLString& face, double points, int styleBits);
    /* Own font on, a copy of font (null is ignored). */
    void SetTypeface(const CFont* font, int redraw);
    /* Own font on (starting from the widget's font when it was off) with the weight, or the
     * italic or underline style switched. */
    void SetWeight(long weight, int redraw);
    void SetItalic(int on, int redraw);
    void SetUnderline(int on, int redraw);
    void UseDefaultFont();

    void paintText(CDC& dc, CRect& rect) override;
    /* Draws text into rect with DrawText flags; style's SS_CENTERIMAGE centres the text block
     * vertically (never above rect's top). Disabled: embossed. */
    virtual void drawText(CDC& dc, const vell::VLString& text, CRect& rect, UINT drawTextFlags, DWORD windowStyle);

private:
    GFont& fontToChange();
};

#endif
