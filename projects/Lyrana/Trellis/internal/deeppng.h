/* Reading PNGs of 16 bits a channel at 8, scaled while their rows are read. The image plugin
 * decodes such a picture whole at 8 bytes a pixel, so a 36-megapixel one passes the decode
 * allocation limit however small it is shown; here it never takes more than its shown size
 * (an interlaced one, whose rows come in passes, its own size at 4 bytes a pixel). Any thread. */
#ifndef TRELLIS_INTERNAL_DEEPPNG_H
#define TRELLIS_INTERNAL_DEEPPNG_H

#include <QIODevice>
#include <QImage>
#include <QSize>

namespace trellis::internal {

/* Reads the PNG that device holds from its current position, at size (its own size when size
 * is not valid), as premultiplied ARGB; a null image when the file is broken or cut short.
 * size is the one its header gives or less: the rows are averaged into it. */
QImage readDeepPng(QIODevice& device, QSize size);

} // namespace trellis::internal

#endif
