// The monitor's program icon: a beacon sending waves, drawn rather than loaded so that the
// program needs no image plug-in.
#include "programicon.h"

#include <QPainter>
#include <QPixmap>

namespace beaconwatch {

namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x3a, 0x5f));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    painter.setBrush(QColor(0xff, 0xc1, 0x3b));
    painter.drawEllipse(QPointF(32, 40), 6, 6);
    QPen wave(QColor(0xff, 0xc1, 0x3b), 4, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(wave);
    painter.setBrush(Qt::NoBrush);
    for (int radius : {14, 24}) {
        const QRectF box(32 - radius, 40 - radius, 2 * radius, 2 * radius);
        painter.drawArc(box, 45 * 16, 90 * 16);
    }
    return pixmap;
}

} // namespace

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace beaconwatch
