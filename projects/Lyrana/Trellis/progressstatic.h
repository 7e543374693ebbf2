/* CProgressStatic: a static that fills itself like a progress bar (position of maximum) and
 * draws its single-line text in two colours, changing exactly at the bar's edge. The bar is
 * measured from the left edge of the area inside the border, in 64 bits, so any position and
 * maximum give a bar within the control. UI thread only. */
#ifndef TRELLIS_PROGRESSSTATIC_H
#define TRELLIS_PROGRESSSTATIC_H

#include <Trellis/colorstatic.h>

class CProgressStatic : public CColorStatic {
public:
    /* System colours, border from the styles, bar in the highlight colours, 0 of 100. */
    explicit CProgressStatic(QWidget* parent = nullptr);
    ~CProgressStatic() override;

    /* 0 is stored as 1; a position above the new maximum is lowered to it. */
    void SetMaximum(UINT maximum);
    UINT GetMaximum() const noexcept { return m_maximum; }
    /* Values above the maximum are stored as the maximum. */
    void SetPosition(UINT position);
    UINT GetPosition() const noexcept { return m_position; }
    void SetProgressBarColour(COLORREF color, int redraw);
    void SetProgressTextColour(COLORREF color, int redraw);
    COLORREF progressBarColour() const noexcept { return m_barColor; }
    COLORREF progressTextColour() const noexcept { return m_barTextColor; }
    /* Text alignment: SS_LEFT, SS_CENTER or SS_RIGHT in the style word. */
    void SetLeftAlign();
    void SetCentreAlign();
    void SetRightAlign();

    /* Where the bar ends in rect: rect.left + position x width / maximum, within rect. */
    static int barEdge(const CRect& rect, UINT position, UINT maximum) noexcept;

    void paintBackground(CDC& dc, CRect& rect) override;
    void paintText(CDC& dc, CRect& rect) override;

private:
    void setAlignment(DWORD type);

    COLORREF m_barColor = 0;
    COLORREF m_barTextColor = 0;
    UINT m_position = 0;
    UINT m_maximum = 100;
};

#endif
