/* The layout engine of the suite's HTML text subset: bold, italic and underlined spans, font
 * changes (colour, face, size), line and paragraph breaks, five character entities and links.
 * Text wraps at blanks inside a rectangle and, where a word does not fit a line, between
 * characters. The engine measures through a small interface and returns where each run and
 * each link went; painting only reads that result, so a measured text and a painted one agree.
 *
 * Markup:
 *   <b> <i> <u>            start bold, italic, underline (each opens one font level)
 *   <font color=.. face=.. size=..>   colour "#rgb", "#rrggbb" or a colour name; face (quoted
 *                          when it has blanks); size 0-9 (8, 9, 10, 11, 12, 14, 18, 24, 36,
 *                          48 points; others 10) or "Npt"
 *   </b> </i> </u> </font> close the most recent level, whichever tag opened it
 *   <a href="target">      a link: underlined, blue; </a> ends it
 *   <br> <p>               line break; paragraph break (two lines and two pixels)
 *   &quot; &amp; &lt; &gt; &nbsp;    entities (names in any case); &nbsp; never breaks
 * Tag names are matched in any case; link targets and faces keep theirs. Unknown tags are
 * ignored; an unknown entity vanishes; a "&" that starts no entity stays text; a "<" without
 * a ">" after it shows the rest as plain text.
 *
 * Pure functions of their arguments: any thread, with a measurer that thread owns. */
#ifndef TRELLIS_HTMLLAYOUT_H
#define TRELLIS_HTMLLAYOUT_H

#include <vector>

#include <QString>

#include <Trellis/gfont.h>
#include <desktop/wintypes.h>

namespace trellis {

/* What the engine asks of a device. */
class HtmlMeasurer {
public:
    virtual ~HtmlMeasurer() = default;
    /* Makes font the one the next extents are measured in. */
    virtual void setFont(const GFont& font) = 0;
    /* The single-line extent of text; (0, 0) for an empty text. */
    virtual CSize extent(const QString& text) = 0;
};

enum class HtmlMeasureMode {
    Paint = 0,    // lay out for drawing: runs and links are recorded
    OneLine = 1,  // measure without wrapping
    Wrapped = 2,  // measure wrapped at the rectangle's width
};

/* One piece of text on one line. */
struct HtmlRun {
    QString text;     // as drawn (the non-breaking space shown as a blank)
    CPoint origin;    // top-left corner
    CSize size;       // advance and line height
    int font = 0;     // index into HtmlLayout::fonts
    int link = -1;    // index into HtmlLayout::links, or -1
};

/* One link: the rectangles its text was drawn in. */
struct HtmlLink {
    QString target;   // the href value as written; empty without one
    std::vector<CRect> rects;
    bool contains(CPoint point) const noexcept;
};

struct HtmlLayout {
    std::vector<HtmlRun> runs;    // Paint only
    std::vector<HtmlLink> links;  // Paint only
    std::vector<GFont> fonts;     // Paint only: the fonts runs refer to
    int widest = 0;               // largest x reached, from the rectangle's left
    int bottom = 0;               // largest run top + height + 1, from the rectangle's top
    int lines = 1;                // 1, plus 1 per <br> and 2 per <p> (wrapping not counted)

    /* The first link whose rectangles hold the point; null when none does. */
    const HtmlLink* findLink(CPoint point) const noexcept;
};

/* Lays markup out in rect, starting at the rectangle's top plus startY (negative to start
 * above it), in font (whose colour is the text colour). In OneLine mode only the left edge of
 * rect counts; in Wrapped mode its width. */
HtmlLayout layoutHtml(const QString& markup, const GFont& font, const CRect& rect, HtmlMeasureMode mode,
                      HtmlMeasurer& measurer, int startY = 0);

/* How many leading characters of text fit in available pixels: all when the whole fits;
 * otherwise, by words, the longest run of words whose following blank fits too, or by
 * characters, one less than the longest prefix that fits; 0 when nothing does.
 * lastWidth (when not null) receives the width of the last candidate measured. */
int htmlFitText(const QString& text, int available, bool words, HtmlMeasurer& measurer, int* lastWidth = nullptr);

/* The character that stands for &nbsp; inside a run; drawn and measured as a blank. */
inline constexpr char16_t kHtmlNoBreakSpace = 0x0001;

/* The non-breaking stand-in shown as a blank. */
QString htmlNormalize(const QString& text);
/* Tabs and line breaks become blanks; each run of blanks becomes one. */
QString htmlTrim(const QString& text);
/* Replaces the well-formed entities ("&name;"); known ones by their character, others by
 * nothing. A replacement is never decoded again. */
QString htmlDecodeEntities(const QString& text);

} // namespace trellis

#endif
