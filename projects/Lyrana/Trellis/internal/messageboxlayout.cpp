// Sizing the HTML message box around its text.
#include "messageboxlayout.h"

#include <algorithm>
#include <cmath>

namespace trellis::internal {

namespace {

// Each refit wraps at width x ratio / (width / height); a handful settle any text. The cap
// only guards against a measurer that never settles.
constexpr int kMaxRefits = 32;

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
    textWidth = std::max(textWidth, rowWidth);
    const int textAreaHeight = textHeight + 4;

    MessageBoxGeometry geometry;
    geometry.client = CSize(2 * margin + textWidth + metrics.icon.cx + iconGap,
                            kMessageBoxTextGap + 2 * margin + buttonHeight + textAreaHeight);
    if (hasIcon)
        geometry.icon = CRect(CPoint(margin, margin), metrics.icon);
    geometry.text = CRect(CPoint(margin + metrics.icon.cx + iconGap, margin), CSize(textWidth, textAreaHeight));
    const int rowLeft = (geometry.client.cx - count * buttonWidth - (count - 1) * kMessageBoxButtonGap) / 2;
    const int rowTop = geometry.client.cy - margin - buttonHeight;
    for (int i = 0; i < count; ++i)
        geometry.buttons.push_back(
            CRect(CPoint(rowLeft + i * (buttonWidth + kMessageBoxButtonGap), rowTop), CSize(buttonWidth, buttonHeight)));
    return geometry;
}

} // namespace trellis::internal
