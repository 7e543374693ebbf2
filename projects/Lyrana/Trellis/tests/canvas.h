// A white 96 DPI image with a painter, a device context and an XDC on it, and pixel helpers.
#ifndef TRELLIS_TESTS_CANVAS_H
#define TRELLIS_TESTS_CANVAS_H

#include <memory>

#include <QImage>
#include <QPainter>

#include <Trellis/xdc.h>
#include <desktop/dc.h>

struct Canvas {
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<CDC> dc;
    std::unique_ptr<XDC> xdc;

    explicit Canvas(int width = 400, int height = 300, QColor background = Qt::white)
        : image(desktop::newImage(QSize(width, height)))
    {
        image.fill(background);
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

/* The bounding box of every pixel that differs from the background; null when none does. */
inline QRect inkBox(const QImage& image, QRgb background = qRgb(255, 255, 255))
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

/* How many pixels are close to a colour (each channel within tolerance). */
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

#endif
