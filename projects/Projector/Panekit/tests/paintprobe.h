/* A white image with a painter and an XDC on it, for drawing components in tests. */
#ifndef PANEKIT_TESTS_PAINTPROBE_H
#define PANEKIT_TESTS_PAINTPROBE_H

#include <cstdlib>
#include <memory>

#include <QImage>
#include <QPainter>

#include <Trellis/xdc.h>
#include <desktop/dc.h>

namespace pktest {

struct Canvas {
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<CDC> dc;
    std::unique_ptr<XDC> xdc;

    explicit Canvas(int width, int height) : image(desktop::newImage(QSize(width, height)))
    {
        image.fill(Qt::white);
        painter = std::make_unique<QPainter>(&image);
        dc = std::make_unique<CDC>(painter.get());
        xdc = std::make_unique<XDC>(dc.get());
    }
    /* Ends painting so that the image can be read. */
    const QImage& finish()
    {
        xdc.reset();
        dc.reset();
        painter.reset();
        return image;
    }
};

/* The colour of a 0x00BBGGRR value. */
inline QColor qcolor(DWORD color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

/* How many pixels lie close to a colour (each channel within tolerance). */
inline int countNear(const QImage& image, QColor color, int tolerance = 40)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance
                && std::abs(c.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace pktest

#endif
