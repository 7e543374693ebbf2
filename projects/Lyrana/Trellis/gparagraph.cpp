// Paragraphs: splitting text into words, the greedy word wrap and drawing lines by alignment.
#include "gparagraph.h"

#include <algorithm>

#include <QFile>

#include "gwords.h"
#include "qtext.h"
#include "trellisbase.h"
#include "xdc.h"

namespace {

// Turns text into a sequence of page objects, measures them into lines and paints those lines.
// addString appends words, line breaks and font switches; fit walks that sequence and rebuilds the
// line array; both draw overloads work from that array, so they show the result of the last fit.
// Objects added after a fit appear only once fit has run again. The lines point at objects held in
// the paragraph's list, so clear drops both together, while clearLineArray drops just the lines.
bool isWordSeparator(char16_t c) noexcept
{
    return c == u'\n' || c == u' ' || c == u'\t';
}

} // namespace

vell::VLString gLoadString(UINT id)
{
    // A missing resource, a file that cannot be opened and an empty file give the same empty
    // string, so callers cannot tell them apart.
    const QString path = ResourceChain::instance().findResource(kResourceString, id);
    if (path.isEmpty())
        return vell::VLString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return vell::VLString();
    QString text = QString::fromUtf8(file.readAll());
    // The two-character end is tested first, since such a text also ends in a line feed and would
    // otherwise keep its carriage return.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return trellis::toVLString(text);
}

std::vector<vell::VLString> gSplitWords(const vell::VLString& text)
{
    std::vector<vell::VLString> words;
    int start = 0;
    // The loop runs one step past the last character, so the end of the text closes the final word
    // too; the length test must come first, before the character is read. For "a  b", i equals
    // start at the second space and no empty word is pushed.
    for (int i = 0; i <= text.length(); ++i) {
        if (i == text.length() || isWordSeparator(text.data()[i])) {
            if (i > start)
                words.push_back(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

int gAlignOffset(int hAlign, int boxWidth, int lineWidth) noexcept
{
    if (hAlign == 3)
        return boxWidth - lineWidth;
    // A line wider than the box gets a negative offset and overhangs: 100 in a box of 80 gives -10
    // centred and -20 right.
    if (hAlign == 2)
        return (boxWidth - lineWidth) / 2;
    return 0;
}

GParagraph::GParagraph(GObject* owner) : GObjectList(owner, true) {}

GParagraph::~GParagraph()
{
    // Not clear(): a paragraph going away must not mark owners that may be going away too.
    GObjectList::clear();
    clearLineArray();
    delete m_defaultFont;
}

GFont* GParagraph::font() const
{
    if (m_currentFont)
        return m_currentFont;
    if (m_defaultFont)
        return m_defaultFont;
    return GObjectList::font();
}

void GParagraph::setCurrentFont(GFont* font)
{
    // Only the pointer is kept and the destructor does not delete it, so the font must outlive its
    // use here.
    m_currentFont = font;
}

void GParagraph::setDefaultFont(const GFont& font)
{
    // Copied before the old font is deleted, so that passing the present default font itself still
    // works.
    GFont* copy = new GFont(font);
    delete m_defaultFont;
    m_defaultFont = copy;
}

void GParagraph::clear()
{
    // The lines refer to the objects deleted here: drop them too, so that a draw before the
    // next fit finds nothing instead of freed objects, and let the page know it must lay out.
    GObjectList::clear();
    clearLineArray();
    m_currentFont = nullptr;
    setChangedFlag();
}

void GParagraph::clearLineArray()
{
    for (int i = 0; i < m_lines.size(); ++i)
        delete m_lines[i];
    m_lines.clear();
}

std::uint64_t GParagraph::linecount() const
{
    return std::uint64_t(m_lines.size());
}

GObjectLine* GParagraph::line(int index) const
{
    return index >= 0 && index < m_lines.size() ? m_lines[index] : nullptr;
}

GObjectLine* GParagraph::newLine()
{
    // The paragraph owns the line from here on; clearLineArray deletes it.
    GObjectLine* line = new GObjectLine(this, false);
    m_lines.add(line);
    return line;
}

void GParagraph::addString(const vell::VLString& text, bool asOneWord)
{
    if (asOneWord) {
        add(new GString(text, false), true);
        return;
    }
    // Tells the next word whether a space or tab came before it. For "a  b\nc" the list gets a,
    // then b with a space before it, a line break, and c without one.
    bool spaceBefore = false;
    int start = 0;
    const int length = text.length();
    while (start < length) {
        int separator = start;
        while (separator < length && !isWordSeparator(text.data()[separator]))
            ++separator;
        if (separator > start)
            add(new GString(text.mid(start, separator - start), spaceBefore), true);
        if (separator == length)
            break;
        if (text.data()[separator] == u'\n') {
            add(new GNewLine(), true);
            spaceBefore = false;
        } else {
            spaceBefore = true;
        }
        start = separator + 1;
    }
}

void GParagraph::addString(UINT stringId, bool asOneWord)
{
    addString(gLoadString(stringId), asOneWord);
}

void GParagraph::addString(const vell::VLString& text, const GFont& font, bool asOneWord)
{
    add(new GSelectFont(font), true);
    addString(text, asOneWord);
    add(new GSelectDefaultFont(), true);
}

void GParagraph::addString(UINT stringId, const GFont& font, bool asOneWord)
{
    addString(gLoadString(stringId), font, asOneWord);
}

int GParagraph::fit(CDC* dc, CRect rect)
{
    assertOwningThread();
    CDCSave save(dc);
    // Lines of an earlier fit go first, or the new ones would be appended after them and both
    // would be drawn.
    clearLineArray();

    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int paragraphWidth = rect.Width();
    bool startOfLine = true;
    GObject* previous = nullptr;
    GObjectLine* current = nullptr;

    for (GObject* object : objects()) {
        object->clearFlags(GOBJ_FIRST | GOBJ_LAST);
        const CRect room(rect.left + x, rect.top + y, rect.right, rect.bottom);
        if (startOfLine) {
            object->setFlags(GOBJ_FIRST);
            startOfLine = false;
        }
        // The object is offered what is left of the line, and its answer picks the branch.
        // Rectangles 40, 50 and 30 wide in a width of 100 leave 10 for the third, which answers
        // too wide and starts the second line at x = 30.
        const int result = object->fit(dc, room);
        if (result == GFIT_FITS) {
            x += object->width();
            paragraphWidth = std::max(paragraphWidth, x);
            lineHeight = std::max(lineHeight, object->height());
            if (!current)
                current = newLine();
            current->add(object, false);
        } else if (result > 0) {
            x += object->width();
            paragraphWidth = std::max(paragraphWidth, x);
            y += std::max(lineHeight, object->height());
            x = 0;
            lineHeight = 0;
            object->setFlags(GOBJ_LAST);
            startOfLine = true;
            if (!current)
                current = newLine();
            current->add(object, false);
            current = nullptr;
        } else {
            // Wraps: the object starts a new line with the size it was measured at.
            if (previous)
                previous->setFlags(GOBJ_LAST);
            current = newLine();
            current->add(object, false);
            object->setFlags(GOBJ_FIRST);
            // The finished line's height must be added before lineHeight takes over that of the
            // object now starting a line.
            y += lineHeight;
            x = object->width();
            lineHeight = object->height();
            paragraphWidth = std::max(paragraphWidth, x);
            if (rect.left + x >= rect.right) {
                // Alone it fills or overflows the width: the line ends after it.
                y += lineHeight;
                x = 0;
                lineHeight = 0;
                object->setFlags(GOBJ_LAST);
                startOfLine = true;
                current = nullptr;
            }
        }
        previous = object;
    }
    // lineHeight is that of a still open last line, or 0 when the last line was closed, so no line
    // counts twice.
    size(paragraphWidth, y + lineHeight);
    return 0;
}

int GParagraph::draw(CDC* dc, CRect rect)
{
    return draw(dc, rect, 0, int(m_lines.size()) - 1);
}

int GParagraph::draw(CDC* dc, CRect rect, int first, int last)
{
    assertOwningThread();
    const int hAlign = getHAlign();
    int y = 0;
    // Without lines last is -1 and nothing runs. Lines before first take no room, since y starts
    // at 0 whatever first is.
    for (int i = std::max(first, 0); i <= last && i < m_lines.size(); ++i) {
        GObjectLine* line = m_lines[i];
        const int left = rect.left + gAlignOffset(hAlign, rect.Width(), line->width());
        line->draw(dc, CRect(left, rect.top + y, left + line->width(), rect.top + y + line->height()));
        y += line->height();
    }
    return 0;
}
