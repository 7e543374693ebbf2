// PaneHeader: a column's title bar with the pin at its right end; a click on the pin fixes the
// column's width (or frees it) and keeps that in the display configuration. Window thread.
#ifndef PRESENTER_MAINWND_PANEHEADER_H
#define PRESENTER_MAINWND_PANEHEADER_H

#include <Panekit/pktext.h>

namespace presenter {

class Presenter;

class PaneHeader : public PKTextWnd {
public:
    static constexpr int kPinImage = 23;
    static constexpr int kPinnedImage = 24;

    // index: the column 0 to 3; the title in the header font and colour of the configuration.
    PaneHeader(Presenter& app, int index, const char* text);

    bool pinned() const noexcept { return m_pinned; }
    // Where the pin was last drawn; empty when the pin picture did not load.
    const CRect& pinRect() const noexcept { return m_pinRect; }
    // The pin's place in a client rectangle for a picture of width imageWidth.
    static CRect pinRectFor(const CRect& client, int imageWidth);

    void onDraw(XDC& dc) override;
    void onLeftMouseButton(int action, CPoint point) override;

private:
    Presenter& m_app;
    int m_index;
    bool m_pinned;
    CRect m_pinRect;
};

} // namespace presenter

#endif
