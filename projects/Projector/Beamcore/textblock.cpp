// Lines of a region's text block and the fitting of the block: sizes ruled out by the height of
// one row, a guess from the height at the font's size, and bisection over what is left.
#include "textblock.h"

#include <algorithm>
#include <bitset>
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
    m_shown.clear();
    m_cut = false;
    m_paragraphStarts.clear();
    m_size = {};
    m_afterBlank = false;
    m_changed = true;
}

bool TextBlock::measureAt(TextMeasurer& measurer, const DisplayFont& font, double points, int width, int height)
{
    measurer.selectFont(font, points);
    long long total = 0;
    for (TextLine& line : m_cut ? m_shown : m_lines) {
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
    return (row + kLineGap) * static_cast<long long>(lines().size());
}

namespace {

/* Whether a UTF-16 unit is counted as a character that takes room on a row. Marks that sit on
 * another character, joiners, direction and variation selectors and the second half of a
 * surrogate pair are not; nor is anything of the scripts whose vowel signs and marks are
 * spread through their blocks (Indic, Southeast Asian, Tibetan, Myanmar), so that no mark is
 * ever counted as taking room. */
bool takesRoom(char16_t c) noexcept
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return false;
    if (c < 0x300)
        return true;
    struct Range {
        char16_t first, last;
    };
    static constexpr Range kNoRoom[] = {
        {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F},
        {0x0670, 0x0670}, {0x06D6, 0x06ED}, {0x0711, 0x0711}, {0x0730, 0x074A}, {0x07A6, 0x07B0},
        {0x07EB, 0x07F3}, {0x0816, 0x082D}, {0x0859, 0x085B}, {0x08D3, 0x08FF}, {0x0900, 0x109F},
        {0x135D, 0x135F}, {0x1712, 0x1734}, {0x1752, 0x1773}, {0x17B4, 0x17D3}, {0x180B, 0x180F},
        {0x1920, 0x193B}, {0x1A17, 0x1A7F}, {0x1AB0, 0x1CFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
        {0x2028, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0x2CEF, 0x2CF1}, {0x2DE0, 0x2DFF},
        {0x302A, 0x302F}, {0x3099, 0x309A}, {0xA66F, 0xA67D}, {0xA69E, 0xA69F}, {0xA6F0, 0xA6F1},
        {0xA802, 0xA82C}, {0xA880, 0xABFF}, {0xD800, 0xD800}, {0xDB40, 0xDFFF}, {0xFB1E, 0xFB1E},
        {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB},
    };
    // Every unit of a long text is looked up: one bit per unit, built once.
    static const std::bitset<0x10000> kTakesNoRoom = [] {
        std::bitset<0x10000> bits;
        for (const Range& range : kNoRoom) {
            for (char32_t unit = range.first; unit <= range.last; ++unit)
                bits.set(unit);
        }
        return bits;
    }();
    return !kTakesNoRoom.test(c);
}

long long roomCount(const vell::VLString& text) noexcept
{
    long long count = 0;
    for (int i = 0; i < text.length(); ++i)
        count += takesRoom(text[i]) ? 1 : 0;
    return count;
}

/* The first index of text after which `count` characters that take room follow (counted
 * from the end), moved forward past the next blank within a few units so that the kept part
 * starts with a whole word; never inside a surrogate pair. */
int tailStart(const vell::VLString& text, long long count)
{
    int start = text.length();
    while (start > 0 && count > 0)
        count -= takesRoom(text[--start]) ? 1 : 0;
    for (int i = start; i < text.length() && i < start + 32; ++i) {
        if (text[i] == u' ') {
            start = i + 1;
            break;
        }
    }
    if (start > 0 && start < text.length() && text[start] >= 0xDC00 && text[start] <= 0xDFFF)
        ++start;
    return start;
}

/* The index before which `count` characters that take room stand; never inside a surrogate
 * pair. */
int headEnd(const vell::VLString& text, long long count)
{
    int end = 0;
    while (end < text.length() && count > 0)
        count -= takesRoom(text[end++]) ? 1 : 0;
    if (end < text.length() && text[end] >= 0xDC00 && text[end] <= 0xDFFF)
        ++end;
    return end;
}

/* Whether text may be cut before index i: not between the halves of a surrogate pair, not
 * before a mark, joiner or selector (nor anywhere inside the scripts whose marks takesRoom
 * cannot tell from their letters), not after a zero-width joiner. */
bool cuttableBefore(const vell::VLString& text, int i) noexcept
{
    if (i <= 0 || i >= text.length())
        return true;
    const char16_t c = text[i];
    const char16_t before = text[i - 1];
    if (before == 0x200D || (before >= 0xD800 && before <= 0xDBFF))
        return false;
    return c < 0x20 || takesRoom(c);
}

} // namespace

int TextMeasurer::clusterBoundary(const vell::VLString& text, int at, bool forward)
{
    const int length = text.length();
    at = std::clamp(at, 0, length);
    // A cluster is a few units long; past that, any place outside a surrogate pair will do.
    constexpr int kLongestCluster = 32;
    for (int step = 0; step <= kLongestCluster; ++step) {
        const int i = forward ? at + step : at - step;
        if (i <= 0 || i >= length || cuttableBefore(text, i))
            return std::clamp(i, 0, length);
    }
    const bool splitsPair = at > 0 && at < length && text[at] >= 0xDC00 && text[at] <= 0xDFFF;
    return splitsPair ? (forward ? at + 1 : at - 1) : at;
}

void TextBlock::cutToView(TextMeasurer& measurer, const DisplayFont& font, double points, int width,
                          const BlockView& view)
{
    m_cut = false;
    m_shown.clear();
    if (view.pageHeight <= 0 || width <= 0 || m_lines.empty())
        return;
    measurer.selectFont(font, points);
    const long long blankRow = measurer.measure(vell::VLString(" "), width).height;
    const long long lowestRow = std::max<long long>(1, blankRow * kLowestRowPercent / 100);
    // Rows that reach past the page whatever row of the block sits at the anchor.
    const long long rowsBeyond = view.pageHeight / lowestRow + 2;
    const double emPixels = points * 96.0 / 72.0;
    const long long perRow =
        std::max<long long>(1, static_cast<long long>(width / std::max(0.01, emPixels * kNarrowestAdvancePercent / 100.0)) + 1);
    std::vector<long long> rows(m_lines.size());
    long long total = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        rows[i] = std::max<long long>(1, (roomCount(m_lines[i].text()) + perRow - 1) / perRow);
        total += rows[i];
    }
    // What the page can hold is laid out whole; a middle-held block keeps rowsBeyond on each
    // side of its middle, so it needs twice as many to be cut.
    const long long needed = view.anchor == BlockAnchor::Middle ? 2 * rowsBeyond : rowsBeyond;
    if (total <= needed + 1) {
        // The estimate cannot tell; measuring can, when the text is longer than a guess at
        // what fills the page.
        m_cut = measureCutToView(measurer, m_lines, points, width, blankRow, view);
        return;
    }
    // The kept rows run from `from` to `to` (row numbers of the whole block, lowest bounds).
    long long from = 0;
    long long to = total;
    if (view.anchor == BlockAnchor::Top) {
        to = rowsBeyond;
    } else if (view.anchor == BlockAnchor::Bottom) {
        from = total - rowsBeyond;
    } else {
        from = total / 2 - rowsBeyond;
        to = total / 2 + rowsBeyond;
    }
    long long first = 0; // the first row of line i
    for (size_t i = 0; i < m_lines.size(); first += rows[i], ++i) {
        const long long last = first + rows[i]; // past the line's rows
        if (last <= from || first >= to)
            continue;
        const vell::VLString& text = m_lines[i].text();
        int begin = 0;
        int end = text.length();
        if (from > first)
            begin = tailStart(text, (last - from) * perRow);
        if (to < last)
            end = headEnd(text, (to - first) * perRow);
        if (begin == 0 && end == text.length())
            m_shown.push_back(m_lines[i]);
        else
            m_shown.emplace_back(text.mid(begin, std::max(0, end - begin)));
    }
    m_cut = true;
    std::vector<TextLine> estimated = std::move(m_shown);
    m_shown.clear();
    if (!measureCutToView(measurer, estimated, points, width, blankRow, view))
        m_shown = std::move(estimated);
}

bool TextBlock::measureCutToView(TextMeasurer& measurer, const std::vector<TextLine>& lines, double points,
                                 int width, long long blankRow, const BlockView& view)
{
    // The kept lines as one text with a line feed between lines: the measurer wraps it into the
    // rows the lines take, without the gaps between lines, so it is never higher than they are.
    std::u16string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += u'\n';
        joined += lines[i].text().utf16();
    }
    const vell::VLString all(std::move(joined));
    const int length = all.length();
    const long long rowHeight = std::max<long long>(1, blankRow);
    const double emPixels = points * 96.0 / 72.0;
    const long long perRowGuess =
        std::max<long long>(1, static_cast<long long>(width / std::max(0.01, emPixels * kGuessAdvancePercent / 100.0)));
    // The page and two rows more on the side (or each side) the block is not held by.
    const long long target = view.pageHeight + (view.anchor == BlockAnchor::Middle ? 4 : 2) * rowHeight;
    const long long guess = (target + rowHeight - 1) / rowHeight * perRowGuess;
    if (guess >= length)
        return false; // no longer than a guess at what fills the page: nothing to gain

    // The part of about `units` units on the side the block is held by: from the start, back
    // from the end, or around the middle; its ends where the text may be cut.
    struct Part {
        int begin = 0;
        int end = 0;
        int size() const noexcept { return end - begin; }
    };
    const int middle = measurer.clusterBoundary(all, length / 2, true);
    const auto partOf = [&](long long units) {
        const int n = static_cast<int>(std::min<long long>(units, length));
        Part part;
        if (view.anchor == BlockAnchor::Top) {
            part = {0, measurer.clusterBoundary(all, n, true)};
        } else if (view.anchor == BlockAnchor::Bottom) {
            part = {measurer.clusterBoundary(all, length - n, false), length};
        } else {
            part = {measurer.clusterBoundary(all, std::max(0, middle - n / 2), false),
                    measurer.clusterBoundary(all, std::min(length, middle + (n - n / 2)), true)};
        }
        return part;
    };
    const auto heightOf = [&](const Part& part) {
        return static_cast<long long>(measurer.measure(all.mid(part.begin, part.size()), width).height);
    };
    // Each next guess from the last measurement: the rows grow with the characters.
    const auto scaled = [&](const Part& part, long long height, double factor) {
        return static_cast<long long>(part.size() * factor * static_cast<double>(target) /
                                      static_cast<double>(std::max<long long>(1, height))) + perRowGuess;
    };
    Part part = partOf(guess);
    bool filled = false;
    for (int probe = 0; probe < kMostCutProbes && part.size() < length; ++probe) {
        const long long height = heightOf(part);
        if (height >= target) {
            filled = true;
            // A guess far past the page (wide characters) is measured down once: every unit
            // kept is laid out again and drawn.
            if (height >= target * 3 / 2) {
                const Part fewer = partOf(scaled(part, height, 1.1));
                if (fewer.size() < part.size() && heightOf(fewer) >= target)
                    part = fewer;
            }
            break;
        }
        part = partOf(std::max<long long>(scaled(part, height, 1.125), part.size() + perRowGuess));
    }
    // Not filled within the probes, or all of it: what the estimate kept stays.
    if (!filled || part.size() >= length)
        return false;
    const vell::VLString kept = all.mid(part.begin, part.size());
    m_shown.clear();
    int start = 0;
    for (int end = kept.find(u'\n'); end >= 0; end = kept.find(u'\n', start)) {
        m_shown.emplace_back(kept.mid(start, end - start));
        start = end + 1;
    }
    m_shown.emplace_back(kept.mid(start));
    return true;
}

double TextBlock::calculate(TextMeasurer& measurer, int width, int height, const DisplayFont& font,
                            double minimumPoints, const BlockView& view)
{
    const double start = clampFontPoints(font.size());
    const double minimum = clampFontPoints(minimumPoints);
    cutToView(measurer, font, std::min(start, minimum), width, view);
    if (start <= minimum || m_cut) {
        // A font below its minimum keeps its size; a cut block overflows its part of the page
        // at the smallest size, so that size it is.
        const double smallest = std::min(start, minimum);
        measureAt(measurer, font, smallest, width, height);
        m_changed = false;
        return smallest;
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
