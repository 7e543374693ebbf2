// Fitting, placing and drawing one block of sections.
#include "songdisplayblock.h"

#include "internal/repeatmark.h"
#include "songdisplay.h"

#include <Cantica/songdisplayprofile.h>
#include <Cantica/ui/songfonts.h>
#include <Trellis/xdc.h>

#include <algorithm>

namespace stanzaview {

// Turns a run of song sections into a stack of line elements that is measured, positioned and
// drawn as one unit. add appends one element per lyric line, so m_lines keeps the order of the
// sections and their lines. fit comes first, as it settles the indent, the repeat margin, the size
// and which lines are hidden. place then stacks the shown lines by their measured heights, and
// render draws them with a repeat mark beside a section sung more than once.
SongDisplayBlock::SongDisplayBlock() = default;

SongDisplayBlock::~SongDisplayBlock() = default;

void SongDisplayBlock::add(const cantica::SongSection* section)
{
    if (!section)
        return;
    m_sections.push_back(section);
    // A section's line count must stay the same from here on: render counts the lines again to
    // find which elements belong to which section.
    for (int i = 0; i < section->getLineCount(); ++i)
        m_lines.push_back(std::make_unique<SongDisplayLine>(section->getLine(i)));
}

void SongDisplayBlock::clear()
{
    m_lines.clear();
}

bool SongDisplayBlock::isShown(const cantica::SongSection& section, int displayTargetType) noexcept
{
    // With a section target of 6, a display type of 4 shows it (6 & 4 = 4) and a display type of 1
    // does not (6 & 1 = 0).
    return section.target() == 0 || displayTargetType == 0 || (section.target() & displayTargetType) != 0;
}

bool SongDisplayBlock::hasSectionId(const vell::VLString& id) const
{
    // Sections hidden from the current target are searched too.
    return std::any_of(m_sections.begin(), m_sections.end(),
                       [&](const cantica::SongSection* s) { return s->id().equalsNoCase(id); });
}

CSize SongDisplayBlock::fit(SongDisplay& display, XDC& xdc, const CRect& rect, double scale)
{
    const cantica::SongDisplayProfile* profile = display.getProfile();
    const int target = display.settings().displayTargetType();
    SongTextMeasurer& measurer = display.measurer();
    m_indent = 0;
    m_repeatMargin = 0;
    m_size = CSize(0, 0);

    // Indent and repeat margin are the largest any shown section asks for, so all lines of the
    // block share one left edge.
    for (const cantica::SongSection* section : m_sections) {
        if (!isShown(*section, target))
            continue;
        const int styleNumber = SongDisplay::styleForSectionType(section->type());
        const int styleIndent = profile ? profile->style(styleNumber).indent() : 0;
        const GFont font = display.font(styleNumber, scale);
        if (styleIndent != 0 || section->indent() != 0) {
            const int space = measurer.extent(font, vell::VLString(" ")).cx;
            // One indent step is four spaces wide: section indent 1 plus style indent 1 with a
            // space of 6 gives 2 * 6 * 4 = 48.
            m_indent = std::max(m_indent, (section->indent() + styleIndent) * space * 4);
        }
        if (section->repeat() > 1)
            m_repeatMargin = std::max(m_repeatMargin, measurer.extent(font, repeatMarginText(section->repeat())).cx);
    }

    const CRect linesRect(rect.left + m_indent, rect.top, rect.right - m_repeatMargin, rect.bottom);
    for (auto& line : m_lines) {
        const cantica::SongSection* section = line->songLine()->section();
        line->hidden(!section || !isShown(*section, target));
        if (line->hidden())
            continue;
        const CSize lineSize = line->fit(display, xdc, linesRect, scale);
        m_size.cx = std::max(m_size.cx, lineSize.cx);
        m_size.cy += lineSize.cy;
    }
    m_size.cx += m_indent + m_repeatMargin;
    return m_size;
}

void SongDisplayBlock::place(const CRect& rect)
{
    m_rect = rect;
    m_rect.OffsetRect(m_indent, 0);
    int top = m_rect.top;
    for (auto& line : m_lines) {
        if (line->hidden())
            continue;
        const int height = line->size().cy;
        line->place(CRect(m_rect.left, top, m_rect.left + m_size.cx - m_repeatMargin, top + height));
        top += height;
    }
}

void SongDisplayBlock::render(SongDisplay& display, XDC& xdc, double scale)
{
    SongDisplayObject::render(display, xdc, scale);
    if (!xdc.dc())
        return;
    const cantica::SongDisplayProfile* profile = display.getProfile();
    const int target = display.settings().displayTargetType();
    size_t lineIndex = 0;
    for (const cantica::SongSection* section : m_sections) {
        const size_t first = lineIndex;
        // Counts past a hidden section's lines as well; otherwise the next section would draw the
        // wrong elements.
        lineIndex += size_t(section->getLineCount());
        if (!isShown(*section, target))
            continue;
        for (size_t i = first; i < lineIndex; ++i)
            m_lines[i]->render(display, xdc, scale);
        if (section->repeat() <= 1 || first == lineIndex)
            continue;
        const int styleNumber = SongDisplay::styleForSectionType(section->type());
        GFont font = display.font(styleNumber, scale);
        const DWORD color = singerColor(profile, section->singers(), font.color());
        const int space = display.measurer().extent(font, vell::VLString(" ")).cx;
        // m_rect.left already includes the indent, so this comes to one space right of the widest
        // line: left 50, width 390, margin 50 and indent 40 give 50 + 300 + space.
        const int x = m_rect.left + m_size.cx - m_repeatMargin - m_indent + space;
        drawRepeatMark(xdc, display.measurer(), font, color, x, m_lines[first]->rect().top,
                       m_lines[lineIndex - 1]->rect().bottom, section->repeat());
    }
}

} // namespace stanzaview
