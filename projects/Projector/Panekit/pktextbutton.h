/* Text buttons: a caption in a box whose look (PKTextButtonStyle) follows the button's state.
 * PKTextButton is the windowless form (a PKButton; the caption shrinks to fit its box, not
 * below 4 pt), PKTextButtonWnd the form on a child window of its own (a PKButtonWnd; the
 * caption keeps its size). Both size themselves from the caption unless given a size, and
 * both can derive all state looks from one.
 * Threads: the owning thread of the owner window. */
#ifndef PANEKIT_PKTEXTBUTTON_H
#define PANEKIT_PKTEXTBUTTON_H

#include <Trellis/gpadding.h>
#include <vellrt/vlstring.h>

#include <Panekit/pkbutton.h>
#include <Panekit/pktextbuttonstyle.h>

class PKTextButton : public PKButton {
public:
    /* width, height: a fixed size in that direction, 0 = from the caption. */
    PKTextButton(UINT id, const vell::VLString& text, const GFont& font, int width, int height,
                 PKBaseWnd* owner);
    PKTextButton(const PKTextButton& other) = default;
    PKTextButton& operator=(const PKTextButton& other) = default;
    ~PKTextButton() override;

    const vell::VLString& text() const { return m_text; }
    const GPadding& padding() const { return m_padding; }
    /* Each replaces its value and sizes the button again (no repaint, no layout). A state
     * outside 0-7 is ignored. */
    void setText(const vell::VLString& text);
    void setPadding(const GPadding& padding);
    void setStyle(int state, const PKTextButtonStyle& style);
    /* Copies a state's look into out; out is left alone for a state outside 0-7. */
    void getStyle(int state, PKTextButtonStyle& out) const;
    /* Derive the looks of states 0-7, 4-7 or 0-3 from one (pk::deriveTextButtonStyle). */
    void setAllStyles(const PKTextButtonStyle& style, bool shade);
    void setAllSelectedStyles(const PKTextButtonStyle& style, bool shade);
    void setAllUnselectedStyles(const PKTextButtonStyle& style, bool shade);

    /* Draws the look of the button's present state. */
    void onDraw(XDC& dc) override;

protected:
    /* The size (also the minimum size): the fixed sides, the others from the caption in the
     * largest of the eight fonts plus the padding and twice the largest border width. */
    void calcSize();
    void drawStyle(XDC& dc, const PKTextButtonStyle& style);

private:
    void deriveStyles(const PKTextButtonStyle& style, bool shade, int first, int last);

    vell::VLString m_text;
    pk::TextButtonStyles m_styles;
    GPadding m_padding{5, 5, 5, 5};
    int m_fixedWidth = 0;
    int m_fixedHeight = 0;
};

class PKTextButtonWnd : public PKButtonWnd {
public:
    /* The stored and minimum size: (width, height) when both are set, else the caption in
     * the font plus the padding and 2 on the sides not given. */
    PKTextButtonWnd(UINT id, const vell::VLString& text, const GFont& font, int width, int height);
    ~PKTextButtonWnd() override;

    const vell::VLString& text() const { return m_text; }
    /* Replace the value only: no new size, no repaint. A state outside 0-7 is ignored. */
    void setText(const vell::VLString& text) { m_text = text; }
    void setStyle(int state, const PKTextButtonStyle& style);
    void getStyle(int state, PKTextButtonStyle& out) const;
    void setAllStyles(const PKTextButtonStyle& style, bool shade);
    void setAllSelectedStyles(const PKTextButtonStyle& style, bool shade);
    void setAllUnselectedStyles(const PKTextButtonStyle& style, bool shade);

    void onDraw(XDC& dc) override;

protected:
    void drawStyle(XDC& dc, const PKTextButtonStyle& style);

private:
    vell::VLString m_text;
    pk::TextButtonStyles m_styles;
    GPadding m_padding{5, 5, 5, 5};
};

#endif
