// Helpers of the renderer tests: fonts, solid image files and pixel counts.
#ifndef BEAMCOREUI_TESTS_DISPLAYTESTING_H
#define BEAMCOREUI_TESTS_DISPLAYTESTING_H

#include <cstdlib>

#include <QColor>
#include <QImage>
#include <QString>

#include <Beamcore/displayfont.h>
#include <desktop/wintypes.h>

namespace beamtest {

inline DisplayFont font(double size, beamcore::Color text, beamcore::Color background = RGB(255, 255, 255))
{
    DisplayFont f;
    f.name(vell::VLString("Arial"));
    f.size(size);
    f.colorText(text);
    f.colorBackground(background);
    return f;
}

/* Writes a w x h PNG of one colour; the path as the suite's text. */
inline vell::VLString writeSolidImage(const QString& path, int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, "PNG");
    return vell::VLString(path.toStdU16String());
}

/* Pixels of the image (or of the part inside area) whose channels are all within tolerance
 * of color. */
inline int countNear(const QImage& image, QColor color, QRect area = QRect(), int tolerance = 40)
{
    if (area.isNull())
        area = image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance
                && std::abs(c.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace beamtest

#endif
