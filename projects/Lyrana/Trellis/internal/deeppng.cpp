// PNGs of 16 bits a channel read at 8 with libpng, averaged into their shown size row by row.
#include "deeppng.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace trellis::internal {
namespace {

// Everything a read owns. It lives in the frame that libpng's error jump returns to, so that the
// jump skips no destructor: the functions it leaves hold only plain values.
struct PngRead {
    QIODevice* device = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    QSize size;                        // asked; the picture's own when not valid
    QImage image;                      // the result, premultiplied
    std::vector<png_byte> row;         // one row as read, RGBA
    std::vector<std::uint64_t> sums;   // per pixel of the shown row being made: r*a, g*a, b*a, a
    std::vector<std::uint32_t> counts; // the pixels read into each
    std::vector<int> columnOf;         // the shown column of each column read
    std::vector<png_bytep> rows;       // an interlaced picture's rows, read whole

    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void readFromDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "cut short");
}

// A broken file is told by the null result, not on standard error.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

// The averages of the shown row y, premultiplied (each colour's sum is weighted by its alpha,
// so transparent pixels lend no colour); the sums start again.
void finishRow(PngRead& read, int y)
{
    auto* line = reinterpret_cast<QRgb*>(read.image.scanLine(y));
    for (int x = 0; x < read.image.width(); ++x) {
        const std::uint64_t n = read.counts[size_t(x)];
        const std::uint64_t* sum = &read.sums[size_t(x) * 4];
        if (n == 0)
            continue;
        const auto colour = [n](std::uint64_t total) { return int((total + 255 * n / 2) / (255 * n)); };
        line[x] = qRgba(colour(sum[0]), colour(sum[1]), colour(sum[2]), int((sum[3] + n / 2) / n));
    }
    std::fill(read.sums.begin(), read.sums.end(), 0);
    std::fill(read.counts.begin(), read.counts.end(), 0);
}

// Rows one by one, each added to the shown row it falls in: no more than the shown picture and
// one row are ever held.
void readScaled(PngRead& read, int width, int height)
{
    const int shownWidth = read.size.width(), shownHeight = read.size.height();
    read.image = QImage(shownWidth, shownHeight, QImage::Format_ARGB32_Premultiplied);
    if (read.image.isNull())
        png_error(read.png, "no memory");
    read.image.fill(Qt::transparent);
    read.row.resize(size_t(width) * 4);
    read.sums.assign(size_t(shownWidth) * 4, 0);
    read.counts.assign(size_t(shownWidth), 0);
    read.columnOf.resize(size_t(width));
    for (int x = 0; x < width; ++x)
        read.columnOf[size_t(x)] = int(std::int64_t(x) * shownWidth / width);
    int shownRow = 0;
    for (int y = 0; y < height; ++y) {
        png_read_row(read.png, read.row.data(), nullptr);
        const int rowOf = int(std::int64_t(y) * shownHeight / height);
        if (rowOf != shownRow) {
            finishRow(read, shownRow);
            shownRow = rowOf;
        }
        const png_byte* pixel = read.row.data();
        for (int x = 0; x < width; ++x, pixel += 4) {
            std::uint64_t* sum = &read.sums[size_t(read.columnOf[size_t(x)]) * 4];
            const unsigned alpha = pixel[3];
            sum[0] += pixel[0] * alpha;
            sum[1] += pixel[1] * alpha;
            sum[2] += pixel[2] * alpha;
            sum[3] += alpha;
            ++read.counts[size_t(read.columnOf[size_t(x)])];
        }
    }
    finishRow(read, shownRow);
}

// An interlaced picture's passes each fill every row again: it is read whole (at 4 bytes a
// pixel, which the size limits keep within the allocation limit) and scaled after.
void readWhole(PngRead& read, int width, int height)
{
    read.image = QImage(width, height, QImage::Format_RGBA8888);
    if (read.image.isNull())
        png_error(read.png, "no memory");
    read.rows.resize(size_t(height));
    for (int y = 0; y < height; ++y)
        read.rows[size_t(y)] = read.image.scanLine(y);
    png_read_image(read.png, read.rows.data());
}

void readPicture(PngRead& read)
{
    png_set_read_fn(read.png, read.device, readFromDevice);
    png_read_info(read.png, read.info);
    png_set_scale_16(read.png);
    png_set_expand(read.png);      // palette, grey below 8 bits and a transparent colour
    png_set_gray_to_rgb(read.png);
    png_set_add_alpha(read.png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(read.png);
    png_read_update_info(read.png, read.info);
    const int width = int(png_get_image_width(read.png, read.info));
    const int height = int(png_get_image_height(read.png, read.info));
    if (png_get_channels(read.png, read.info) != 4 || png_get_bit_depth(read.png, read.info) != 8 || width <= 0
        || height <= 0)
        png_error(read.png, "unexpected layout");
    if (!read.size.isValid() || read.size.width() > width || read.size.height() > height)
        read.size = QSize(width, height);
    if (passes > 1)
        readWhole(read, width, height);
    else
        readScaled(read, width, height);
    png_read_end(read.png, nullptr);
}

// The one frame libpng's error jump returns to.
bool readGuarded(PngRead& read)
{
    if (setjmp(png_jmpbuf(read.png)))
        return false;
    readPicture(read);
    return true;
}

} // namespace

QImage readDeepPng(QIODevice& device, QSize size)
{
    PngRead read;
    read.device = &device;
    read.size = size;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!read.png)
        return QImage();
    read.info = png_create_info_struct(read.png);
    if (!read.info || !readGuarded(read))
        return QImage();
    if (read.image.format() == QImage::Format_RGBA8888) {
        read.image.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (read.image.size() != read.size)
            read.image = read.image.scaled(read.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return std::move(read.image);
}

} // namespace trellis::internal
