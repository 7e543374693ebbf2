/* Texts: PKText, a windowless component that draws a text in its rectangle with a font, text
 * flags and optional background and border colours; PKTextWnd, a child window that shows one
 * text centred in it, sized to the text when it is made.
 * Threads: the owning thread of the owner window. */
#ifndef PANEKIT_PKTEXT_H
#define PANEKIT_PKTEXT_H

#include <Trellis/gfont.h>
#include <vellrt/vlstring.h>

#include <Panekit/pkchildwnd.h>
#include <Panekit/pkcomponent.h>

class PKText : public PKComponent {
public:
    /* No colours; measures the text (wrapping at 10000 pixels by style) and takes the extent
     * as its minimum size and its size. */
    PKText(const vell::VLString& text, const GFont& font, UINT style, UINT id, PKBaseWnd* owner);
    PKText(const PKText& other) = default;
    PKText& operator=(const PKText& other) = default;
    ~PKText() override;

    /* The setters neither measure nor repaint. */
    const vell::VLString& text() const { return m_text; }
    void text(const vell::VLString& text) { m_text = text; }
    GFont font() const { return m_font; }
    void font(const GFont& font) { m_font = font; }
    UINT style() const { return m_style; }
    void style(UINT style) { m_style = style; }
    /* The font's colour. */
    DWORD fgColor() const { return m_font.color(); }
    void fgColor(DWORD color) { m_font.color(color); }
    /* 0xFFFFFFFF: no fill, no frame. */
    DWORD bgColor() const { return m_bgColor; }
    void bgColor(DWORD color) { m_bgColor = color; }
    DWORD bdColor() const { return m_bdColor; }
    void bdColor(DWORD color) { m_bdColor = color; }

    /* Measures on dc within maxWidth (0: 10000) and takes the extent as the minimum size;
     * the size stays. */
    void calcSizes(XDC& dc, int maxWidth);

    void onDraw(XDC& dc) override;

private:
    vell::VLString m_text;
    GFont m_font;
    DWORD m_bgColor = CLR_NONE;
    DWORD m_bdColor = CLR_NONE;
    UINT m_style;
};

class PKTextWnd : public PKChildWnd {
public:
    /* The foreground colour is the font's; the stored and minimum size are the text's
     * extent. bgColor 0xFFFFFFFF: no fill. */
    PKTextWnd(const vell::VLString& text, const GFont& font, DWORD bgColor);
    ~PKTextWnd() override;

    const vell::VLString& text() const { return m_text; }
    /* No repaint. */
    DWORD fgColor() const { return m_fgColor; }
    void fgColor(DWORD color) { m_fgColor = color; }
    DWORD bgColor() const { return m_bgColor; }
    void bgColor(DWORD color) { m_bgColor = color; }

    /* Sizes the window to its text without moving it, and repaints it. */
    void resizeToFit();
    /* Fills the background (unless none) and draws the text centred both ways. */
    void onDraw(XDC& dc) override;

private:
    vell::VLString m_text;
    GFont m_font;
    DWORD m_fgColor;
    DWORD m_bgColor;
};

#endif
