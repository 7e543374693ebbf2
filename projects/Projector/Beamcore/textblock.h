/* The text layout of a display region: the lines of a block, its paragraph starts, and the
 * fitting that shrinks the region's font until the block fits its part of the page. Measuring
 * goes through a small interface (TextMeasurer) that the drawing layer implements, so the
 * layout runs and is tested without a window. The window's thread (one thread at a time). */
#ifndef BEAMCORE_TEXTBLOCK_H
#define BEAMCORE_TEXTBLOCK_H

#include <vector>

#include <Beamcore/displayfont.h>
#include <vellrt/vlstring.h>

namespace beamcore {

/* Font sizes are clamped into this range before any layout uses them, so a size that came
 * over the network can neither hang the fitting nor ask for a giant font. */
inline constexpr double kMinFontPoints = 1.0;
inline constexpr double kMaxFontPoints = 1000.0;
/* points limited to kMinFontPoints..kMaxFontPoints; a value that is not a number gives the
 * smallest. */
double clampFontPoints(double points) noexcept;

struct TextExtent {
    int width = 0;
    int height = 0;
    bool operator==(const TextExtent&) const noexcept = default;
};

/* What the layout asks of the drawing layer: a font chosen, then the size of texts in it. */
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    /* The font for the following measurements: the display font's face, bold and italic bits,
     * and shadow (measured with the font's shadow x offset on both axes), at points. */
    virtual void selectFont(const DisplayFont& font, double points) = 0;
    /* The size the text takes when wrapped at width pixels; a line feed starts a new row. */
    virtual TextExtent measure(const vell::VLString& text, int width) = 0;
    /* The nearest index at or after (forward) or at or before `at` where text can be cut
     * without splitting a character that is drawn as one (a surrogate pair, a letter and its
     * marks, a conjunct); 0 and text.length() always can. The default keeps surrogate pairs
     * and a letter's marks whole; the drawing layer follows the text engine's own rules. */
    virtual int clusterBoundary(const vell::VLString& text, int at, bool forward);
};

class TextLine {
public:
    /* An empty text is kept as one blank so that an empty line keeps a height. */
    explicit TextLine(const vell::VLString& text);
    virtual ~TextLine() = default;
    TextLine(const TextLine&) = default;
    TextLine& operator=(const TextLine&) = default;
    TextLine(TextLine&&) noexcept = default;
    TextLine& operator=(TextLine&&) noexcept = default;

    const vell::VLString& text() const noexcept { return m_text; }
    TextExtent size() const noexcept { return m_size; }
    void size(int width, int height) noexcept { m_size = {width, height}; }
    int column() const noexcept { return m_column; }
    void column(int number) noexcept { m_column = number; }

private:
    vell::VLString m_text;
    TextExtent m_size;
    int m_column = 0;
};

/* Where a block is held on the page when it is higher than its part of the page: which of its
 * lines stay in view. Top: its first line stays at the top of its part, so its first lines
 * show; Bottom: its last line stays at the bottom; Middle: its middle stays in the middle. */
enum class BlockAnchor { Top, Middle, Bottom };

/* What of the page a block can be seen on: the page's height and where the block is held. */
struct BlockView {
    int pageHeight = 0; // 0 or less: no bound, every line is laid out
    BlockAnchor anchor = BlockAnchor::Top;
};

class TextBlock {
public:
    /* Pixels between a line and the next. */
    static constexpr int kLineGap = 1;
    /* The narrowest advance a character that takes room is assumed to have, in hundredths of
     * the font's em (the narrowest glyphs of common faces, such as "i", "l" and the
     * apostrophe, take about 0.19 to 0.28 em). */
    static constexpr int kNarrowestAdvancePercent = 18;
    /* The lowest row assumed, in percent of the height of a row of the block's own face:
     * glyphs from other faces (other scripts) may have smaller ascents and descents. */
    static constexpr int kLowestRowPercent = 70;

    /* Appends a line; a non-empty line after one or more empty ones starts a paragraph. */
    void addline(const vell::VLString& text);
    /* No lines, no paragraph starts, size 0 x 0; changed. */
    void clear();

    /* Fits the block into width x height: from the font's size down in steps of one point,
     * not below minimumPoints, the first size at which the lines (wrapped at width, one pixel
     * apart) are not higher than height. Both sizes are clamped first (clampFontPoints); a font
     * size below the minimum is kept; a block that does not fit at the minimum keeps the
     * minimum and overflows. Sizes at which the lines would overflow even at one row each are
     * ruled out by measuring one blank; the rest are searched from a guess (the height at the
     * font's size scaled down) and then by bisection, so a block that must shrink usually lays
     * its lines out once, at most about log2(size - minimum) + 3 times, never once per point.
     * Returns the size used; the lines keep their measured sizes at it; clears changed.
     *
     * With a view (a page height), only what can be seen of the page is laid out. First an
     * estimate: at the smallest size the fitting may use, a row is at least kLowestRowPercent
     * of a blank's height and a character that takes room at least kNarrowestAdvancePercent of
     * the em wide, so a page holds a bounded number of rows and each row a bounded number of
     * such characters; lines (and the characters of a line) past that bound on the side the
     * block is not held by are left out. Then a measurement, for a text longer than a guess at
     * what fills the page: parts of the text from the side it is held by (from its middle
     * outward for a middle-held block), each guessed from the last one measured, until a part
     * fills the page and two rows more at that size; the rest is left out, never inside a
     * character drawn as one (TextMeasurer::clusterBoundary). So what is laid out and shaped is
     * bounded by what the page shows, whatever the script, not by the length of the text. A
     * block cut so is higher than the page even at the smallest size, so the fitting takes that
     * size without searching (as it would for the whole text). Text the page can hold is never
     * cut. */
    double calculate(TextMeasurer& measurer, int width, int height, const DisplayFont& font,
                     double minimumPoints, const BlockView& view = {});

    bool changed() const noexcept { return m_changed; }
    TextExtent size() const noexcept { return m_size; }
    int linecount() const noexcept { return static_cast<int>(m_lines.size()); }
    /* The lines laid out and drawn: every line, or after a calculate that cut the block, the
     * part of it that can be seen. */
    const std::vector<TextLine>& lines() const noexcept { return m_cut ? m_shown : m_lines; }
    /* Whether the last calculate left lines or characters out (see calculate). */
    bool cut() const noexcept { return m_cut; }
    /* Index of every line that begins a paragraph (never the first line). */
    const std::vector<int>& paragraphStarts() const noexcept { return m_paragraphStarts; }

private:
    /* How many sizes in a row the fitting rules out by one row's height before it lays the
     * lines out: a guess is off by a point or two, and a far-off one is bisected instead. */
    static constexpr int kMostRowProbes = 3;

    /* The height the lines take at least at points: one row each (what a blank measures), one
     * pixel apart; wrapping only adds rows. */
    long long leastHeightAt(TextMeasurer& measurer, const DisplayFont& font, double points, int width);
    /* Measures every line at points; true when the block fits height. */
    bool measureAt(TextMeasurer& measurer, const DisplayFont& font, double points, int width, int height);
    /* Fills m_shown with what the view can show at points (the smallest size used) and sets
     * m_cut; leaves m_cut false when nothing needs to be left out. */
    void cutToView(TextMeasurer& measurer, const DisplayFont& font, double points, int width, const BlockView& view);
    /* Puts into m_shown what of lines fills the view, by measuring (see calculate); false,
     * with m_shown untouched, when it would keep all of them. */
    bool measureCutToView(TextMeasurer& measurer, const std::vector<TextLine>& lines, double points, int width,
                          long long blankRow, const BlockView& view);

    /* How many parts of a line the measured cut lays out at most before it keeps what the
     * estimate kept; each guess comes from the last measurement, so two usually do. */
    static constexpr int kMostCutProbes = 5;
    /* The advance a guess assumes for a character, in hundredths of the em: about what a
     * Latin text with its blanks averages; scripts with wider characters fill the page with
     * fewer, and the guess is then measured down. */
    static constexpr int kGuessAdvancePercent = 50;

    std::vector<TextLine> m_lines;
    std::vector<TextLine> m_shown; // the part of m_lines laid out when m_cut
    bool m_cut = false;
    std::vector<int> m_paragraphStarts;
    TextExtent m_size;
    bool m_changed = true;
    bool m_afterBlank = false;
};

} // namespace beamcore

#endif
