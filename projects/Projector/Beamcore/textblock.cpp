// Lines of a region's text block and the fitting of the block by bisection over the sizes.
#include "textblock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace beamcore {

double clampFontPoints(double points) noexcept
{
    if (!(points >= kMinFontPoints))
        return kMinFontPoints;
    return points > kMaxFontPoints ? kMaxFontPoints : points;
}

TextLine::TextLine(const vell::VLString& text) : m_text(text.isEmpty() ? vell::VLString(" ") : text) {}

void TextBlock::addline(const vell::VLString& text)
{
    if (text.isEmpty()) {
        m_afterBlank = true;
    } else if (m_afterBlank) {
        if (!m_lines.empty())
            m_paragraphStarts.push_back(linecount());
        m_afterBlank = false;
    }
    m_lines.emplace_back(text);
    m_changed = true;
}

void TextBlock::clear()
{
    m_lines.clear();
    m_paragraphStarts.clear();
    m_size = {};
    m_afterBlank = false;
    m_changed = true;
}

bool TextBlock::measureAt(TextMeasurer& measurer, const DisplayFont& font, double points, int width, int height)
{
    measurer.selectFont(font, points);
    long long total = 0;
    for (TextLine& line : m_lines) {
        const TextExtent extent = measurer.measure(line.text(), width);
        line.size(extent.width, extent.height);
        line.column(0);
        total += extent.height + kLineGap;
    }
    m_size = {width, total > INT32_MAX ? INT32_MAX : static_cast<int>(total)};
    return total <= height;
}

double TextBlock::calculate(TextMeasurer& measurer, int width, int height, const DisplayFont& font,
                            double minimumPoints)
{
    const double start = clampFontPoints(font.size());
    const double minimum = clampFontPoints(minimumPoints);
    double chosen = start;
    // The sizes tried are start - k for k = 0, 1, ..., never below the minimum; a smaller font
    // never takes more height, so the first k that fits is found by bisection.
    if (start > minimum && !measureAt(measurer, font, start, width, height)) {
        const int steps = static_cast<int>(std::ceil(start - minimum));
        auto sizeAt = [&](int k) { return std::max(start - k, minimum); };
        int failing = 0;    // known not to fit
        int fitting = steps; // fits, or the minimum where the block overflows
        while (fitting - failing > 1) {
            const int middle = failing + (fitting - failing) / 2;
            if (measureAt(measurer, font, sizeAt(middle), width, height))
                fitting = middle;
            else
                failing = middle;
        }
        chosen = sizeAt(fitting);
        measureAt(measurer, font, chosen, width, height);
    } else if (start <= minimum) {
        measureAt(measurer, font, start, width, height);
    }
    m_changed = false;
    return chosen;
}

} // namespace beamcore
