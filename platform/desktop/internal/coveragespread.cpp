// Grey-scale dilation of coverage masks by a disc, sixteen pixels at a time.
#include "coveragespread.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <emmintrin.h>

namespace desktop::internal {

namespace {

// One offset of a round structuring element and what a pixel there adds to the coverage it
// passes on: 255 × (radius - distance), given as a raise or a cut so that bytes saturate.
struct Tap {
    int dx;
    int dy;
    quint8 raise;
    quint8 cut;
};

std::vector<Tap> discTaps(qreal radius, int reach)
{
    std::vector<Tap> taps;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const qreal gain = radius - std::hypot(qreal(dx), qreal(dy));
            if (gain <= -1.0)
                continue; // passes nothing on
            const int units = int(std::lround(std::clamp(gain, -1.0, 1.0) * 255));
            taps.push_back({dx, dy, quint8(std::max(units, 0)), quint8(std::max(-units, 0))});
        }
    }
    return taps;
}

/* For each row and each run of sixteen pixels that spread() writes (from x = reach on),
 * whether any pixel within reach of it has ink. Most of a line's box has none, and a run
 * without ink nearby stays empty both when the edge moves out and when it moves in. */
struct InkNearby {
    int runs = 0;
    std::vector<uchar> flags; // height × runs

    InkNearby(const QImage& mask, int reach)
    {
        const int width = mask.width();
        const int height = mask.height();
        runs = std::max(0, (width - 2 * reach) / 16);
        const int cells = (width + 15) / 16;
        // Ink per row in each sixteen-pixel cell from x = 0; a run's neighbourhood
        // [x0 - reach, x0 + 16 + reach) starts at cell j and spans `span` cells.
        std::vector<uchar> cellInk(std::size_t(height) * std::size_t(cells), 0);
        for (int y = 0; y < height; ++y) {
            const uchar* row = mask.constScanLine(y);
            for (int c = 0; c < cells; ++c) {
                const int from = c * 16;
                const int to = std::min(width, from + 16);
                bool ink = false;
                if (to - from == 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from));
                    ink = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) != 0xFFFF;
                } else {
                    ink = std::any_of(row + from, row + to, [](uchar b) { return b != 0; });
                }
                cellInk[std::size_t(y) * std::size_t(cells) + std::size_t(c)] = ink;
            }
        }
        const int span = (16 + 2 * reach + 15) / 16;
        std::vector<int> count(std::size_t(runs), 0);
        flags.assign(std::size_t(height) * std::size_t(runs), 0);
        auto rowInk = [&](int y, int j) {
            for (int c = j; c < std::min(cells, j + span); ++c)
                if (cellInk[std::size_t(y) * std::size_t(cells) + std::size_t(c)])
                    return 1;
            return 0;
        };
        // A window of 2 × reach + 1 rows slides down; row y's flags are set when it is centred.
        for (int y = 0; y < height + reach; ++y) {
            for (int j = 0; j < runs; ++j) {
                if (y < height)
                    count[std::size_t(j)] += rowInk(y, j);
                if (y - 2 * reach - 1 >= 0)
                    count[std::size_t(j)] -= rowInk(y - 2 * reach - 1, j);
                const int centre = y - reach;
                if (centre >= 0 && centre < height)
                    flags[std::size_t(centre) * std::size_t(runs) + std::size_t(j)] = count[std::size_t(j)] > 0;
            }
        }
    }
    bool near(int y, int run) const { return flags[std::size_t(y) * std::size_t(runs) + std::size_t(run)] != 0; }
};

/* Grey-scale dilation of an 8-bit mask by a disc: coverage read as how far a pixel lies
 * inside the edge, so each pixel takes the largest coverage any inked pixel within reach
 * gives it once the edge moved out by the radius (coverage + radius - distance); an empty
 * pixel says nothing about where the edge is. `inside`, when given, receives the same with
 * the edge moved in (the uncovered part grown). Pixels closer than `reach` to the border are
 * left at zero: callers keep a margin there. */
void spread(const QImage& in, QImage& outline, QImage* inside, const std::vector<Tap>& taps, int reach,
            const InkNearby& ink)
{
    const int width = in.width();
    const int height = in.height();
    const qsizetype stride = in.bytesPerLine();
    const uchar* bits = in.constBits();
    struct VectorTap {
        qsizetype offset;
        __m128i raise;
        __m128i cut;
    };
    std::vector<VectorTap> vectorTaps;
    vectorTaps.reserve(taps.size());
    for (const Tap& tap : taps)
        vectorTaps.push_back({tap.dy * stride + tap.dx, _mm_set1_epi8(char(tap.raise)), _mm_set1_epi8(char(tap.cut))});
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi8(char(0xFF));
    outline.fill(0);
    if (inside)
        inside->fill(0);
    for (int y = reach; y < height - reach; ++y) {
        quint8* out = outline.scanLine(y);
        quint8* in8 = inside ? inside->scanLine(y) : nullptr;
        int x = reach;
        for (int run = 0; x + 16 <= width - reach; x += 16, ++run) {
            if (!ink.near(y, run))
                continue; // stays empty (the outputs start cleared)
            // One pass moves the edge out (from the coverage) and in (from what is left).
            __m128i grown = zero;
            __m128i shrunk = zero;
            const uchar* centre = bits + y * stride + x;
            for (const VectorTap& tap : vectorTaps) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + tap.offset));
                const __m128i moved = _mm_subs_epu8(_mm_adds_epu8(v, tap.raise), tap.cut);
                grown = _mm_max_epu8(grown, _mm_andnot_si128(_mm_cmpeq_epi8(v, zero), moved));
                const __m128i left = _mm_xor_si128(v, full);
                const __m128i movedIn = _mm_subs_epu8(_mm_adds_epu8(left, tap.raise), tap.cut);
                shrunk = _mm_max_epu8(shrunk, _mm_andnot_si128(_mm_cmpeq_epi8(left, zero), movedIn));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), grown);
            if (in8)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(in8 + x), _mm_xor_si128(shrunk, full));
        }
        for (; x < width - reach; ++x) {
            int grown = 0;
            int shrunk = 0;
            for (const Tap& tap : taps) {
                const int v = bits[(y + tap.dy) * stride + x + tap.dx];
                if (v > 0)
                    grown = std::max(grown, std::max(std::min(v + tap.raise, 255) - tap.cut, 0));
                if (v < 255)
                    shrunk = std::max(shrunk, std::max(std::min(255 - v + tap.raise, 255) - tap.cut, 0));
            }
            out[x] = quint8(grown);
            if (in8)
                in8[x] = quint8(255 - shrunk);
        }
    }
}

} // namespace

int spreadReach(qreal radius)
{
    return int(std::ceil(radius + 1.0));
}

void spreadCoverage(const QImage& in, QImage& outer, QImage* inner, qreal radius)
{
    const int reach = spreadReach(radius);
    const std::vector<Tap> taps = discTaps(radius, reach);
    const InkNearby ink(in, reach);
    spread(in, outer, inner, taps, reach, ink);
}

QImage scratchMask(ScratchSlot slot, QSize size)
{
    thread_local std::vector<uchar> memory[int(ScratchSlot::Count)];
    const qsizetype stride = (qsizetype(size.width()) + 15) & ~qsizetype(15);
    const std::size_t bytes = std::size_t(stride) * std::size_t(size.height()) + 16;
    std::vector<uchar>& buffer = memory[int(slot)];
    if (buffer.size() < bytes)
        buffer.resize(bytes);
    constexpr std::size_t kKeptBytes = std::size_t(8) << 20; // a 1080p frame's mask, four times
    if (buffer.capacity() > kKeptBytes && bytes <= kKeptBytes / 4)
        std::vector<uchar>(bytes).swap(buffer);
    return QImage(buffer.data(), size.width(), size.height(), stride, QImage::Format_Alpha8);
}

} // namespace desktop::internal
