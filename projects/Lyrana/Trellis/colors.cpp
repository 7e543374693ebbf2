// Grey and shade of a colour, and the colour dialog.
#include "colors.h"

#include <cmath>

#include <QColorDialog>

// Splits a packed colour into its channels, computes on them in double and packs the truncated
// result, or lets the user replace the colour through a modal dialog.
DWORD GetGrayscale(DWORD color)
{
    const double grey = 0.59 * GetGValue(color) + 0.30 * GetRValue(color) + 0.11 * GetBValue(color);
    const int g = int(grey);
    return RGB(g, g, g);
}

DWORD GetShade(DWORD color, double factor)
{
    if (!(factor >= 0.0))
        factor = 0.0; // negative (and NaN) factors give black
    // With factor 1.5 a channel of 200 gives 300 and is capped to 255, while 101 gives 151.5 and
    // becomes 151.
    auto scale = [factor](int channel) {
        const double value = channel * factor;
        return value > 255.0 ? 255 : int(value);
    };
    return RGB(scale(GetRValue(color)), scale(GetGValue(color)), scale(GetBValue(color)));
}

bool SelectColor(DWORD& color, QWidget* parent)
{
    QColorDialog dialog(parent);
    // These two values are markers, not colours to show, so the dialog then keeps its own initial
    // colour.
    if (color != CLR_NONE && color != CLR_DEFAULT)
        dialog.setCurrentColor(toQColor(color));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return false;
    color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}
