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
    // never takes more height, so the first k that fits is searched for among the k not yet
    // decided, (failing, fitting].
    if (start > minimum && !measureAt(measurer, font, start, width, height)) {
        const int steps = static_cast<int>(std::ceil(start - minimum));
        auto sizeAt = [&](int k) { return std::max(start - k, minimum); };
        int failing = 0;     // known not to fit
        int fitting = steps; // fits, or the minimum where the block overflows
        int measured = 0;    // the k the lines were last measured at
        auto tryStep = [&](int k) {
            measured = k;
            if (measureAt(measurer, font, sizeAt(k), width, height))
                fitting = k;
            else
                failing = k;
        };
        // Lines that do not wrap grow in proportion to the size, so the height at the start size
        // tells nearly where the block fits: that step and its neighbour are tried first, which
        // usually decides it in two layouts instead of a bisection's log2(steps). Wrapping makes
        // the guess rougher; what it leaves undecided is bisected, so the result is the same.
        const double guessPoints = start * height / std::max<double>(1.0, m_size.height);
        const int guess = std::clamp(static_cast<int>(std::ceil(start - guessPoints)), 1, steps);
        if (guess < fitting)
            tryStep(guess);
        const int neighbour = fitting == guess ? guess - 1 : guess + 1;
        if (neighbour > failing && neighbour < fitting)
            tryStep(neighbour);
        while (fitting - failing > 1)
            tryStep(failing + (fitting - failing) / 2);
        chosen = sizeAt(fitting);
        if (measured != fitting)
            measureAt(measurer, font, chosen, width, height);
    } else if (start <= minimum) {
        measureAt(measurer, font, start, width, height);
    }
    m_changed = false;
    return chosen;
}

} // namespace beamcore
