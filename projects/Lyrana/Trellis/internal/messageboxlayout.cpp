// Sizing the HTML message box around its text.
#include "messageboxlayout.h"

#include <algorithm>
#include <cmath>

namespace trellis::internal {

namespace {

// Each refit wraps at width x ratio / (width / height); a handful settle any text. The cap
// only guards against a measurer that never settles.
constexpr int kMaxRefits = 32;
// Room the window frame and title bar take from the screen's available height.
constexpr int kFrameAllowance = 48;

} // namespace

MessageBoxGeometry layoutMessageBox(const MessageBoxMetrics& metrics, const MessageTextMeasure& measure)
{
    const int margin = kMessageBoxMargin;
    const bool hasIcon = metrics.icon.cx > 0 || metrics.icon.cy > 0;
    const int iconGap = hasIcon ? margin : 0;
    const int count = std::max(0, metrics.buttonCount);
    const int buttonWidth = metrics.captionWidth + 2 * kMessageBoxButtonPadX;
    const int buttonHeight = metrics.captionHeight + 2 * kMessageBoxButtonPadY;
    const int rowWidth = count * buttonWidth + (count - 1) * kMessageBoxButtonGap + 2 * margin;

    const CSize oneLine = measure(HtmlMeasureMode::OneLine, 0);
    int textWidth = std::max(metrics.captionWidth, oneLine.cx);
    int textHeight = std::max<int>(oneLine.cy, metrics.icon.cy);
    const int available = metrics.screenWidth - (2 * margin + 16) - metrics.icon.cx - iconGap;

    for (int refit = 0; textWidth > rowWidth && refit < kMaxRefits; ++refit) {
        const float shape = float(textWidth) / float(textHeight);
        if (shape <= metrics.ratio && textWidth <= available)
            break;
        const double wanted = textWidth * metrics.ratio / shape;
        const int wrapWidth = std::isfinite(wanted) ? int(std::clamp<double>(wanted, 0, std::max(0, available))) : 0;
        const CSize wrapped = measure(HtmlMeasureMode::Wrapped, std::max(0, wrapWidth));
        textWidth = wrapped.cx;
        textHeight = std::max<int>(wrapped.cy, metrics.icon.cy);
    }
    const int chrome = kMessageBoxTextGap + 2 * margin + buttonHeight;
    const int maxTextAreaHeight =
        metrics.screenHeight > 0 ? std::max(buttonHeight, metrics.screenHeight - kFrameAllowance - chrome) : 0;
    bool scrolls = false;
    if (maxTextAreaHeight > 0 && textHeight + 4 > maxTextAreaHeight) {
        // The ratio cannot be kept: the text takes the screen's whole width to be as short as
        // it can, and scrolls when it is still too tall.
        const int wrapWidth = std::max(0, available - metrics.scrollBarWidth);
        const CSize wrapped = measure(HtmlMeasureMode::Wrapped, wrapWidth);
        textWidth = wrapped.cx;
        textHeight = std::max<int>(wrapped.cy, metrics.icon.cy);
        scrolls = textHeight + 4 > maxTextAreaHeight;
    }
    textWidth = std::max(textWidth, rowWidth - (scrolls ? metrics.scrollBarWidth : 0));
    const int contentHeight = textHeight + 4;
    const int textAreaHeight = scrolls ? maxTextAreaHeight : contentHeight;
    const int textAreaWidth = textWidth + (scrolls ? metrics.scrollBarWidth : 0);

    MessageBoxGeometry geometry;
    geometry.client = CSize(2 * margin + textAreaWidth + metrics.icon.cx + iconGap, chrome + textAreaHeight);
    if (hasIcon)
        geometry.icon = CRect(CPoint(margin, margin), metrics.icon);
    geometry.text = CRect(CPoint(margin + metrics.icon.cx + iconGap, margin), CSize(textAreaWidth, textAreaHeight));
    geometry.textContent = CSize(textWidth, contentHeight);
    geometry.textScrolls = scrolls;
    const int rowLeft = (geometry.client.cx - count * buttonWidth - (count - 1) * kMessageBoxButtonGap) / 2;
    const int rowTop = geometry.client.cy - margin - buttonHeight;
    for (int i = 0; i < count; ++i)
        geometry.buttons.push_back(
            CRect(CPoint(rowLeft + i * (buttonWidth + kMessageBoxButtonGap), rowTop), CSize(buttonWidth, buttonHeight)));
    return geometry;
}

} // namespace trellis::internal
