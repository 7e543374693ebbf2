// libFuzzer target for the reader of PNGs of 16 bits a channel (libpng, row by row at the size
// shown) and for the reading of a PNG's own orientation (its eXIf chunk): any bytes; nothing may
// crash, leak or read past its input, a picture that reads is never larger than asked, and the
// orientation is read without moving the place the picture is read from. The picture is read as
// the image cache reads it: only once its header passed the size limits.
#include <Trellis/internal/deeppng.h>
#include <Trellis/internal/imageload.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace trellis::internal;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(size / 2);
    const qint64 position = buffer.pos();
    pngOrientation(buffer);
    check(buffer.pos() == position);

    if (!isReadRowByRow(bytes))
        return 0;
    // At the size it takes within a small bound, as the cache asks: that size or nothing.
    const QSize bound(48, 32);
    buffer.seek(0);
    const QSize own = QImageReader(&buffer).size();
    const QSize asked = fittedSize(own, bound);
    buffer.seek(0);
    const QImage small = readDeepPng(buffer, asked);
    check(small.isNull() || small.size() == asked);
    const BoundedDecode decoded = decodeWithin(bytes, bound);
    check(decoded.image.isNull()
          || (decoded.image.width() <= bound.width() && decoded.image.height() <= bound.height()));
    return 0;
}
