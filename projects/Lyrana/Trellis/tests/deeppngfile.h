// PNG files of 16 bits a channel that the tests write row by row (a large one never takes its
// size in memory, as a QImage of 8 bytes a pixel would). Link PNG::PNG to use it.
#ifndef TRELLIS_TESTS_DEEPPNGFILE_H
#define TRELLIS_TESTS_DEEPPNGFILE_H

#include <png.h>

#include <QColor>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

/* Writes a width x height RGBA PNG of 16 bits a channel whose row y is colour(y) (a row of one
 * colour compresses to almost nothing), RGB without alpha when opaque, its rows in the seven
 * passes of Adam7 when interlaced; false when it cannot. */
inline bool writeDeepPng(const std::string& path, int width, int height, const std::function<QColor(int)>& colour,
                         bool opaque = false, bool interlaced = false)
{
    const int channelCount = opaque ? 3 : 4;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(width) * size_t(channelCount) * 2);
    bool written = false;
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const int passes = png_set_interlace_handling(png);
        for (int y = 0; y < height * passes; ++y) {
            const QRgba64 c = colour(y % height).rgba64();
            const quint16 channels[4] = {c.red(), c.green(), c.blue(), c.alpha()};
            png_byte* out = row.data();
            for (int x = 0; x < width; ++x)
                for (int i = 0; i < channelCount; ++i) {
                    *out++ = png_byte(channels[i] >> 8); // big-endian
                    *out++ = png_byte(channels[i] & 0xFF);
                }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

#endif
