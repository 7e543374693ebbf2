/* The geometry of the HTML message box: button sizes, the text area widened or wrapped until
 * its width-to-height ratio is at most the wanted one (never wider than the screen allows),
 * the centred button row and the client size. A text too tall for the screen even at the
 * widest wrap gets a text area that fits the screen and scrolls, so the buttons stay on it. A function of the metrics and a text measurer,
 * so that it can be checked without a dialog. Any thread. */
#ifndef TRELLIS_INTERNAL_MESSAGEBOXLAYOUT_H
#define TRELLIS_INTERNAL_MESSAGEBOXLAYOUT_H

#include <functional>
#include <vector>

#include <Trellis/htmllayout.h>
#include <desktop/wintypes.h>

namespace trellis::internal {

inline constexpr int kMessageBoxTextGap = 10;   // between the text and the buttons
inline constexpr int kMessageBoxButtonGap = 5;  // between buttons
inline constexpr int kMessageBoxButtonPadX = 12;
inline constexpr int kMessageBoxButtonPadY = 6;
inline constexpr int kMessageBoxMargin = 10;    // outer margin, and between icon and text

struct MessageBoxMetrics {
    int captionWidth = 0;  // the widest of "Try Again" and every caption
    int captionHeight = 0; // the height of "Try Again"
    int buttonCount = 0;
    CSize icon;            // (0, 0) without an icon
    int screenWidth = 0;
    int screenHeight = 0;  // available height; 0 for no bound
    int scrollBarWidth = 0; // taken beside a text that scrolls
    double ratio = 10.0;   // the largest wanted width-to-height ratio of the text
};

struct MessageBoxGeometry {
    CRect icon;
    CRect text;          // the visible text area (with its scroll bar when textScrolls)
    CSize textContent;   // the whole text's size, scrolled within text when larger
    bool textScrolls = false;
    std::vector<CRect> buttons;
    CSize client;
};

/* The size of the text laid out in one line (OneLine; width unused) or wrapped at width
 * (Wrapped): the widest x and the bottom reached. */
using MessageTextMeasure = std::function<CSize(HtmlMeasureMode mode, int width)>;

MessageBoxGeometry layoutMessageBox(const MessageBoxMetrics& metrics, const MessageTextMeasure& measure);

} // namespace trellis::internal

#endif
