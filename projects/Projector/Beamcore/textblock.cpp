// Lines of a region's text block and the fitting of the block: sizes ruled out by the height of
// one row, a guess from the height at the font's size, and bisection over what is left.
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

long long TextBlock::leastHeightAt(TextMeasurer& measurer, const DisplayFont& font, double points, int width)
{
    measurer.selectFont(font, points);
    const long long row = measurer.measure(vell::VLString(" "), width).height;
    return (row + kLineGap) * static_cast<long long>(m_lines.size());
}

double TextBlock::calculate(TextMeasurer& measurer, int width, int height, const DisplayFont& font,
                            double minimumPoints)
{
    const double start = clampFontPoints(font.size());
    const double minimum = clampFontPoints(minimumPoints);
    if (start <= minimum) {
        measureAt(measurer, font, start, width, height);
        m_changed = false;
        return start;
    }
    // The sizes tried are start - k for k = 0, 1, ..., never below the minimum; a smaller font
    // never takes more height, so the first k that fits is searched for among the k not yet
    // decided, (failing, fitting].
    const int steps = static_cast<int>(std::ceil(start - minimum));
    auto sizeAt = [&](int k) { return std::max(start - k, minimum); };
    int failing = -1;    // known not to fit
    int fitting = steps; // fits, or the minimum where the block overflows
    int measured = -1;   // the k the lines were last measured at
    bool probed = false; // the measurer's font is that of a blank measured since
    auto tryStep = [&](int k) {
        measured = k;
        probed = false;
        if (measureAt(measurer, font, sizeAt(k), width, height))
            fitting = k;
        else
            failing = k;
    };
    // A size at which the lines overflow even one row each is ruled out by the height of one
    // row, without laying the lines out; a block that must shrink usually gets only one layout,
    // at the size it fits.
    long long least = 0; // at the size last ruled out or not
    auto ruledOut = [&](int k) {
        probed = true;
        least = leastHeightAt(measurer, font, sizeAt(k), width);
        if (least <= height)
            return false;
        failing = k;
        return true;
    };
    long long heightAtStart = 0;
    if (ruledOut(0)) {
        heightAtStart = least;
    } else {
        tryStep(0);
        heightAtStart = m_size.height;
    }
    if (fitting > 0) {
        // Lines that do not wrap grow in proportion to the size, so the height at the start size
        // tells nearly where the block fits: the sizes from there whose rows alone overflow are
        // passed over, the first other one is laid out and, when it fits, the size above it is
        // ruled out or laid out too. That usually decides it; what wrapping leaves undecided is
        // bisected, so the result is what trying every size from the start would give.
        const double guessPoints = start * height / std::max<double>(1.0, static_cast<double>(heightAtStart));
        int guess = std::clamp(static_cast<int>(std::ceil(start - guessPoints)), failing + 1, steps);
        for (int passed = 0; guess < fitting && passed < kMostRowProbes && ruledOut(guess); ++passed)
            ++guess;
        if (guess < fitting && guess > failing)
            tryStep(guess);
        if (fitting == guess) {
            const int above = guess - 1;
            if (above > failing && !ruledOut(above))
                tryStep(above);
        } else if (guess + 1 > failing && guess + 1 < fitting) {
            tryStep(guess + 1);
        }
        while (fitting - failing > 1)
            tryStep(failing + (fitting - failing) / 2);
    }
    // The lines keep their sizes at the size used, and the measurer is left at it.
    const double chosen = sizeAt(fitting);
    if (measured != fitting)
        measureAt(measurer, font, chosen, width, height);
    else if (probed)
        measurer.selectFont(font, chosen);
    m_changed = false;
    return chosen;
}

} // namespace beamcore
