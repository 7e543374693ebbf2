// The markup pass, run layout and fitting rule of the HTML text subset.
#include "htmllayout.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include <Trellis/colors.h>
#include <Trellis/qtext.h>

namespace trellis {

namespace {

// Turns markup into positioned runs, link rectangles and overall extents. layoutHtml drives one
// MarkupPass, which cuts the text at tags: the text between them is trimmed, decoded, measured and
// placed or wrapped, while tags change the font, the link or the pen position. These steps share
// the pen (m_x, m_y), the current font and the font stack, so they must run in text order. The
// measurer holds state too: it must have been given the current font before an extent is asked
// for. Runs and links are recorded only when painting, but both wrapping modes take the same path.
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
// Longest name, in characters, still taken as an entity; with a longer stretch before the
// semicolon the "&" stays text.
constexpr qsizetype kMaxEntityName = 16;
// "Npt" sizes outside this range would make fonts no one can read or a renderer chokes on.
constexpr double kMinPoints = 1.0;
constexpr double kMaxPoints = 1000.0;

bool isAttributeSeparator(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

/* Splits attributes at blanks, tabs and line feeds outside double quotes, so that a quoted
 * value may hold blanks (face="DejaVu Sans"). */
QStringList splitAttributes(const QString& text)
{
    // Quotes stay in the tokens and are removed later by unquoted(). A quote that is not closed
    // makes the remainder one token.
    QStringList tokens;
    QString token;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && isAttributeSeparator(c)) {
            if (!token.isEmpty())
                tokens.append(token);
            token.clear();
        } else {
            token.append(c);
        }
    }
    if (!token.isEmpty())
        tokens.append(token);
    return tokens;
}

QString unquoted(const QString& value)
{
    // The length check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return value.mid(1, value.size() - 2);
    return value;
}

/* The integer at the start of text (optional sign, digits); 0 without digits. Large values
 * saturate, which the size table maps like any unknown size. */
long long leadingInteger(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    // Digits outside ASCII end the number, since subtracting '0' gives a digit's value only for
    // ASCII ones. The cap is applied at each step, so value * 10 cannot overflow however long the
    // text is.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), 1'000'000'000LL);
    return negative ? -value : value;
}

// Maps the HTML size number to points by table index: 7 gives 24. Negative numbers and those above
// 9 give 10, so the index stays inside the table.
double pointsOfHtmlSize(long long size)
{
    static constexpr double kPoints[] = {8, 9, 10, 11, 12, 14, 18, 24, 36, 48};
    return size >= 0 && size <= 9 ? kPoints[size] : 10.0;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

/* "#rgb" (each digit doubled) or "#rrggbb"; anything else is black. */
COLORREF hexColor(const QString& digits)
{
    // Checking the length and the digits first means toUInt cannot fail or overflow below.
    if ((digits.size() != 3 && digits.size() != 6) || !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return 0;
    const unsigned value = digits.toUInt(nullptr, 16);
    if (digits.size() == 3) {
        // Multiplying by 17 doubles a hex digit: for "#f80" the channels are 15 * 17 = 255, 8 * 17
        // = 136 and 0, the same as "#ff8800".
        const auto channel = [&](int shift) { return int((value >> shift) & 0xF) * 17; };
        return RGB(channel(8), channel(4), channel(0));
    }
    return RGB(int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF);
}

/* Sets a size in points; a font made from a pixel record becomes a point font of the same
 * face, style and colour, so that the size means points. */
void setPoints(GFont& font, double points)
{
    if (!font.isPointFont()) {
        GFont pointFont(font.name(), points, font.style(), font.color());
        // The constructor call carries no character set, so it is copied over separately before
        // the old font is replaced.
        pointFont.charSet(font.charSet());
        font = pointFont;
    }
    font.size(points);
}

// "#" is allowed, so a numeric form such as "&#39;" counts as a well-formed but unknown entity and
// vanishes instead of staying as text.
bool isEntityNameChar(QChar c)
{
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'#');
}

QString entityReplacement(QStringView name)
{
    if (name.compare(u"quot", Qt::CaseInsensitive) == 0)
        return QStringLiteral("\"");
    if (name.compare(u"amp", Qt::CaseInsensitive) == 0)
        return QStringLiteral("&");
    if (name.compare(u"lt", Qt::CaseInsensitive) == 0)
        return QStringLiteral("<");
    if (name.compare(u"gt", Qt::CaseInsensitive) == 0)
        return QStringLiteral(">");
    if (name.compare(u"nbsp", Qt::CaseInsensitive) == 0)
        return QString(QChar(kHtmlNoBreakSpace));
    // The empty result makes the caller delete an unknown entity.
    return QString();
}

/* The state of one pass over a markup text. */
class MarkupPass {
public:
    MarkupPass(const GFont& font, const CRect& rect, HtmlMeasureMode mode, HtmlMeasurer& measurer, int startY)
        : m_rect(rect), m_mode(mode), m_measurer(measurer), m_startColor(font.color()), m_current(font), m_y(startY)
    {
        // The measurer needs a font before the first extent, and in Paint mode this also makes
        // entry 0 of the layout's fonts, so m_font is valid before the first run.
        select();
        m_stack.push_back(m_current);
    }

    void run(QString text);
    // Moves the result out, so call it once, after run().
    HtmlLayout take() { return std::move(m_layout); }

private:
    bool painting() const noexcept { return m_mode == HtmlMeasureMode::Paint; }
    void select();
    void push();
    void pop();
    // Measured in the current font, so a break inside large text is taller than one in small text.
    int blankHeight() { return m_measurer.extent(QStringLiteral(" ")).cy; }
    void applyTag(const QString& raw);
    void readFontAttributes(const QString& attributes);
    void startLink(const QString& attributes);
    void layoutRun(const QString& run);
    void wrapRun(const QString& text, int height);
    void place(const QString& text, int width, int height);
    void newLine(int height)
    {
        // One pixel separates lines, which is why run bottoms and paragraph breaks also count an
        // extra pixel per line.
        m_x = 0;
        m_y += height + 1;
    }

    const CRect m_rect;
    const HtmlMeasureMode m_mode;
    HtmlMeasurer& m_measurer;
    // The colour that color=default returns to, even inside a link or a nested font tag.
    const COLORREF m_startColor;
    HtmlLayout m_layout;
    GFont m_current;
    std::vector<GFont> m_stack; // element 0 is the starting font
    // Index of the current level in m_stack. Entries above it are left over from closed levels and
    // are overwritten by the next push().
    size_t m_depth = 0;
    int m_font = -1;            // index of the selected font in the layout (painting)
    // Index of the open link in the layout, or -1. It is set only when painting, as links are not
    // recorded otherwise.
    int m_link = -1;
    int m_x = 0;
    int m_y = 0;
};

void MarkupPass::select()
{
    m_measurer.setFont(m_current);
    if (painting()) {
        // Each selection appends a copy, also when pop() returns to an earlier font, so the
        // indices stored in finished runs stay valid.
        m_layout.fonts.push_back(m_current);
        m_font = int(m_layout.fonts.size()) - 1;
    }
}

// Saves the font after the tag has changed it: callers alter m_current first, then push. Each
// level thus holds its own font, and pop() restores the one below.
void MarkupPass::push()
{
    ++m_depth;
    if (m_stack.size() <= m_depth)
        m_stack.push_back(m_current);
    else
        m_stack[m_depth] = m_current;
}

void MarkupPass::pop()
{
    // A closing tag without an open level is ignored, which keeps the starting font in place.
    if (m_depth == 0)
        return;
    --m_depth;
    m_current = m_stack[m_depth];
    select();
}

void MarkupPass::run(QString text)
{
    // Only blanks are stripped from the ends; other white space is the runs' business.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    text = text.mid(start, end - start);

    while (!text.isEmpty()) {
        const qsizetype open = text.indexOf(u'<');
        if (open < 0) {
            // Trimming comes before decoding, which layoutRun does, so blanks are collapsed on the
            // text as written.
            layoutRun(htmlTrim(text));
            break;
        }
        layoutRun(htmlTrim(text.left(open)));
        // The first ">" ends the tag, even inside a quoted attribute value.
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0) {
            // Not markup: "5 < 6" shows as written.
            layoutRun(htmlTrim(text.mid(open)));
            break;
        }
        const QString tag = text.mid(open + 1, close - open - 1);
        // Tag and preceding text are cut off before the tag is applied, so each round shortens the
        // text and the loop ends.
        text.remove(0, close + 1);
        applyTag(tag);
    }
}

void MarkupPass::applyTag(const QString& raw)
{
    // The lowered copy serves only to recognise the tag; attributes are read from raw, so faces
    // and link targets keep their case.
    const QString tag = raw.toLower();
    if (tag == u"b") {
        m_current.weight(FW_BOLD);
        push();
        select();
    } else if (tag == u"i") {
        m_current.italic(1);
        push();
        select();
    } else if (tag == u"u") {
        m_current.underline(1);
        push();
        select();
    } else if (tag == u"p") {
        const int height = blankHeight();
        m_x = 0;
        // The same distance as two line breaks: with a blank 16 pixels high, 2 * 16 + 2 = 34.
        m_y += 2 * height + 2;
        m_layout.lines += 2;
    } else if (tag == u"br") {
        newLine(blankHeight());
        m_layout.lines += 1;
    } else if (tag.startsWith(u"font ")) {
        readFontAttributes(raw.mid(5));
        push();
        select();
    } else if (tag == u"/i" || tag == u"/b" || tag == u"/u" || tag == u"/font") {
        pop();
    } else if (tag.startsWith(u"a ")) {
        m_current.underline(1);
        m_current.color(kLinkColor);
        push();
        if (painting())
            startLink(raw.mid(2));
        select();
    } else if (tag == u"/a") {
        // A link opens a font level like the other tags, so closing it pops whichever level is on
        // top. Clearing m_link stops later runs from adding rectangles to the link.
        pop();
        m_link = -1;
    }
}

void MarkupPass::readFontAttributes(const QString& attributes)
{
    for (const QString& token : splitAttributes(attributes)) {
        const qsizetype equals = token.indexOf(u'=');
        const QString name = (equals > 0 ? token.left(equals) : token).toLower();
        const QString value = equals > 0 ? unquoted(token.mid(equals + 1)) : QString();
        if (name == u"color") {
            COLORREF color = 0;
            if (value.startsWith(u'#'))
                color = hexColor(value.mid(1));
            else
                color = GetColorByName(toVLString(value), 0);
            // "none" would make the text invisible: it keeps the colour; "default" is the
            // control's own text colour.
            if (color == CLR_DEFAULT)
                color = m_startColor;
            if (color != CLR_NONE)
                m_current.color(color);
        } else if (name == u"face") {
            m_current.name(toVLString(value));
        } else if (name == u"size") {
            if (value.endsWith(u"pt", Qt::CaseInsensitive)) {
                bool ok = false;
                const double points = value.left(value.size() - 2).toDouble(&ok);
                // Unreadable and non-finite numbers give the minimum, and others are clamped:
                // "0.2pt" becomes 1 and "5000pt" becomes 1000. The finite check matters because a
                // NaN would pass through clamp unchanged.
                setPoints(m_current, ok && std::isfinite(points) ? std::clamp(points, kMinPoints, kMaxPoints) : kMinPoints);
            } else {
                setPoints(m_current, pointsOfHtmlSize(leadingInteger(value)));
            }
        }
    }
}

void MarkupPass::startLink(const QString& attributes)
{
    HtmlLink link;
    const qsizetype href = attributes.indexOf(u"href=", 0, Qt::CaseInsensitive);
    if (href >= 0) {
        const QString rest = attributes.mid(href + 5);
        // The search starts at 1 to skip the opening quote. For href="" the closing quote is at 1,
        // which gives an empty target.
        const qsizetype endQuote = rest.startsWith(u'"') ? rest.indexOf(u'"', 1) : -1;
        if (endQuote > 0) {
            link.target = rest.mid(1, endQuote - 1);
        } else {
            const qsizetype blank = rest.indexOf(u' ', 1);
            link.target = blank > 0 ? rest.left(blank) : rest;
        }
    }
    // A link without href is recorded too, with an empty target, so that m_link has an entry to
    // collect rectangles in.
    m_layout.links.push_back(std::move(link));
    m_link = int(m_layout.links.size()) - 1;
}

void MarkupPass::place(const QString& text, int width, int height)
{
    if (!painting() || text.isEmpty())
        return;
    // Run origins and link rectangles include the rectangle's corner, while widest and bottom are
    // counted from that corner.
    const CPoint origin(m_rect.left + m_x, m_rect.top + m_y);
    m_layout.runs.push_back(HtmlRun{htmlNormalize(text), origin, CSize(width, height), m_font, m_link});
    if (m_link >= 0 && width > 0)
        m_layout.links[size_t(m_link)].rects.push_back(CRect(origin, CSize(width, height)));
}

void MarkupPass::layoutRun(const QString& run)
{
    // Decoding after the tags were split off means that "&lt;b&gt;" shows as <b> and is not
    // applied as a tag.
    const QString text = htmlDecodeEntities(run);
    const CSize size = m_measurer.extent(htmlNormalize(text));
    if (m_mode == HtmlMeasureMode::OneLine) {
        m_x += size.cx;
    } else if (m_x + size.cx <= m_rect.Width()) {
        place(text, size.cx, size.cy);
        m_x += size.cx;
    } else {
        wrapRun(text, size.cy);
    }
    // wrapRun also updates widest after each piece, because a new line resets m_x and earlier
    // widths would be lost here.
    m_layout.widest = std::max(m_layout.widest, m_x);
    m_layout.bottom = std::max(m_layout.bottom, m_y + size.cy + 1);
}

// Places a run piece by piece. It tries whole words in the space left on the line, then whole
// words on a new line, and last a break between characters. With 10-pixel characters and a width
// of 65, "ab cd ef" gives "ab cd" with used 60; "ef" does not fit in the remaining 5 pixels and
// goes to the next line.
void MarkupPass::wrapRun(const QString& text, int height)
{
    const int width = m_rect.Width();
    QString rest = text;
    bool placedOne = false;
    while (!rest.isEmpty()) {
        // Drops a blank that would lead the next piece, as after a break between characters. The
        // run's own first blank stays, since it separates the run from the text before it.
        if (placedOne && rest.size() > 1 && rest.front() == u' ')
            rest.remove(0, 1);
        int used = 0;
        bool dropBlank = false;
        int count = htmlFitText(rest, width - m_x, true, m_measurer, &used);
        if (count > 0) {
            dropBlank = count < rest.size(); // the blank the words broke at
        } else {
            // Words that fit an empty line move there whole. This cannot loop for ever: after
            // newLine m_x is 0, so the next round asks the first question with the same full
            // width.
            if (htmlFitText(rest, width, true, m_measurer) > 0) {
                newLine(height);
                continue;
            }
            // A word longer than a line: break it between characters.
            count = htmlFitText(rest, width - m_x, false, m_measurer, &used);
            // No character fits beside the text already on the line, so a fresh line is tried, and
            // it is started only if something will go on it.
            if (count == 0) {
                count = htmlFitText(rest, width, false, m_measurer, &used);
                if (count > 0)
                    newLine(height);
            }
            if (count == 0)
                break; // not even one character fits a line: the rest of the run is not shown
        }
        place(rest.left(count), used, height);
        // When a piece was cut short, used includes the width of the character after it, the one
        // htmlFitText required to fit.
        m_x += used;
        rest.remove(0, count + (dropBlank ? 1 : 0));
        placedOne = true;
        m_layout.widest = std::max(m_layout.widest, m_x);
    }
}

} // namespace

bool HtmlLink::contains(CPoint point) const noexcept
{
    return std::any_of(rects.begin(), rects.end(), [&](const CRect& r) { return r.PtInRect(point); });
}

const HtmlLink* HtmlLayout::findLink(CPoint point) const noexcept
{
    for (const HtmlLink& link : links) {
        if (link.contains(point))
            return &link;
    }
    return nullptr;
}

HtmlLayout layoutHtml(const QString& markup, const GFont& font, const CRect& rect, HtmlMeasureMode mode,
                      HtmlMeasurer& measurer, int startY)
{
    MarkupPass pass(font, rect, mode, measurer, startY);
    pass.run(markup);
    return pass.take();
}

// Measures the whole text first and searches for a cut only when it is too wide. When 0 is
// returned, lastWidth still holds the width of the whole text, so callers must look at the count
// before using it.
int htmlFitText(const QString& text, int available, bool words, HtmlMeasurer& measurer, int* lastWidth)
{
    const auto widthOf = [&](qsizetype count) { return measurer.extent(htmlNormalize(text.left(count))).cx; };
    int width = widthOf(text.size());
    if (lastWidth)
        *lastWidth = width;
    if (width <= available)
        return int(text.size());

    // The places a piece may end: before a true blank (words) or before any character. A
    // piece of n characters fits when it fits with the character after it. Wider prefixes
    // never measure narrower, so the longest fitting piece is found by halving.
    std::vector<qsizetype> cuts;
    for (qsizetype n = 1; n < text.size(); ++n) {
        if (!words || text[n] == u' ')
            cuts.push_back(n);
    }
    qsizetype low = 0;
    qsizetype high = qsizetype(cuts.size());
    qsizetype best = 0;
    int bestWidth = width;
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        // The extra character is in range because cuts are smaller than the text's length. In "ab
        // cd ef" the word cuts are 2 and 5; with 10-pixel characters and 65 available, cut 5
        // measures 6 characters, 60, and wins.
        const int candidate = widthOf(cuts[size_t(middle)] + 1);
        if (candidate <= available) {
            best = cuts[size_t(middle)];
            bestWidth = candidate;
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (best > 0 && lastWidth)
        *lastWidth = bestWidth;
    return int(best);
}

QString htmlNormalize(const QString& text)
{
    QString shown = text;
    shown.replace(QChar(kHtmlNoBreakSpace), QChar(u' '));
    return shown;
}

// Collapses blanks inside one piece of text but keeps a single one at either end, so the blank in
// "a <b>b</b>" survives.
QString htmlTrim(const QString& text)
{
    QString trimmed;
    trimmed.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
        if (c == u' ' && trimmed.endsWith(u' '))
            continue;
        trimmed.append(c);
    }
    return trimmed;
}

QString htmlDecodeEntities(const QString& text)
{
    QString decoded = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype amp = decoded.indexOf(u'&', from);
        if (amp < 0)
            break;
        const qsizetype semicolon = decoded.indexOf(u';', amp + 1);
        if (semicolon < 0)
            break;
        const QStringView name = QStringView(decoded).mid(amp + 1, semicolon - amp - 1);
        if (name.isEmpty() || name.size() > kMaxEntityName || !std::all_of(name.begin(), name.end(), isEntityNameChar)) {
            from = amp + 1; // "Rock & Roll; live" is text, not an entity
            // Only the "&" is skipped, not the text up to the semicolon, so in "& &lt;" the second
            // "&" is still found and decoded.
            continue;
        }
        // Looked up before the replace, because name is a view into decoded and must not be used
        // once that string changes.
        const QString replacement = entityReplacement(name);
        decoded.replace(amp, semicolon - amp + 1, replacement);
        // Continuing after the inserted text keeps it from being decoded twice: "&amp;lt;" ends as
        // "&lt;".
        from = amp + replacement.size();
    }
    return decoded;
}

} // namespace trellis
