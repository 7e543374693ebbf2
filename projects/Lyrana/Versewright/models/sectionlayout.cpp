// Layout of an editor section: the information column (type and id, target, singers) shared
// in width by every section of the song, the lines below each other beside it, and the
// section's repeat mark.
#include "editorsection.h"

#include "repeatbracket.h"

#include <Cantica/enumnames.h>
#include <Cantica/ui/songfonts.h>

#include <Trellis/xdc.h>

#include <algorithm>
#include <array>

namespace versewright {

namespace {

constexpr int kTitleStyle = 16;
constexpr int kValueStyle = 17;
constexpr int kMeasureWidth = 1000;
constexpr COLORREF kLabelFill = 0xDDDDDD;
constexpr COLORREF kValueFill = 0xEEEEEE;
constexpr COLORREF kBodyFill = 0xF8F8F8;

// Indent steps of a section type: choruses one step in, bridges and tags two.
int typeStep(int type)
{
    switch (type) {
    case cantica::kSectionChorus:
    case cantica::kSectionPreChorus:
        return 1;
    case cantica::kSectionBridge:
    case cantica::kSectionTag:
        return 2;
    default:
        return 0;
    }
}

std::array<vell::VLString, 3> labels()
{
    return {vell::VLString(u"Type/ID: "), vell::VLString(u"Target: "), vell::VLString(u"Singers: ")};
}

// The order must match labels(), since paintInformation pairs the two arrays by row.
std::array<vell::VLString, 3> values(const EditorSection& section)
{
    return {cantica::sectionTypeName(section.type) + vell::VLString(u" / ") + section.id,
            cantica::targetName(section.target, vell::VLString(u"+")), cantica::singerTypeName(section.singers)};
}

} // namespace

// Measures the information column first and then the lines. The returned width covers only the
// indent, the lines and the repeat mark: the shared column may still grow while later sections are
// measured, so draw adds it.
CSize EditorSection::measure(XDC& dc, const CRect& available, cantica::SongDisplayProfile* profile)
{
    GFont typeFont = profile->getFontForSectionType(type, 1.0);
    typeFont.select(dc);
    // The type's step and the section's own indent add up, each worth four blanks in the section's
    // font. A chorus with indent 1 and four blanks 20 wide moves in by 40.
    indentWidth = (typeStep(type) + indent) * dc.GetTextExtent(vell::VLString(u"    ")).cx;
    repeatWidth = repeatCount >= 2 ? dc.GetTextExtent(repeatMarkText(repeatCount)).cx : 0;
    rowHeight = 0;

    GFont titleFont = profile->getFont(kTitleStyle, 1.0);
    titleFont.select(dc);
    const CSize label = dc.getTextExtent(labels()[0], kMeasureWidth, 0);
    // The column's width comes from the first label alone; the other two are drawn right-aligned
    // into the same width.
    labelWidth = label.cx;
    rowHeight = std::max<int>(rowHeight, label.cy);

    GFont valueFont = profile->getFont(kValueStyle, 1.0);
    valueFont.select(dc);
    const auto shown = values(*this);
    valueWidth = 0;
    // Shown in the column: "Type / ID", the singers and the target; "Normal" keeps a minimum.
    for (const vell::VLString& text : {shown[0], shown[2], shown[1], vell::VLString(u"Normal")})
        valueWidth = std::max<int>(valueWidth, dc.getTextExtent(text, kMeasureWidth, 0).cx);
    rowHeight = std::max<int>(rowHeight, dc.getTextExtent(vell::VLString(u"Normal"), kMeasureWidth, 0).cy);
    blankWidth = dc.GetTextExtent(vell::VLString(u" ")).cx;
    // Each section can only widen the profile's value, so it ends as the largest need of all
    // measured sections. With a blank of 5, values of 80 and labels of 60 this one asks for 155.
    // Measure every section before drawing one, or their bodies start at different columns.
    profile->infoWidth(std::max(profile->infoWidth(), 3 * blankWidth + valueWidth + labelWidth));

    int width = 0;
    int height = 0;
    for (auto& line : lines) {
        const CSize lineSize = line->measure(dc, available, profile);
        width = std::max<int>(width, lineSize.cx);
        height += lineSize.cy;
    }
    size = CSize(width + repeatWidth + indentWidth, std::max(height, 3 * rowHeight));
    setModified(false);
    return size;
}

void EditorSection::draw(XDC& dc, const CRect& target, cantica::SongDisplayProfile* profile)
{
    rect = target;
    const bool paint = intersectsClip(dc, target);
    const int infoWidth = profile->infoWidth();
    // Has to come before the lines, because it also fills the background that they are drawn on.
    if (paint)
        paintInformation(dc, target, *profile);

    // The lines always record where they stand, painted or not.
    const int bodyLeft = target.left + infoWidth + indentWidth;
    int y = 0;
    for (auto& line : lines) {
        // Steps by the heights that the lines stored in measure, so both passes must see the same
        // lines and profile.
        line->draw(dc, CRect(bodyLeft, target.top + y, target.right, target.top + y + line->size.cy), profile);
        y += line->size.cy;
    }

    if (paint && repeat() >= 2) {
        GFont typeFont = profile->getFontForSectionType(type, 1.0);
        typeFont.select(dc);
        COLORREF colour = typeFont.color();
        if (singers > 0 && singers < profile->lineColorCount())
            colour = profile->getLineColor(singers);
        const int blank = dc.GetTextExtent(vell::VLString(u" ")).cx;
        // The size without repeat and indent widths is the widest line, so the bracket stands one
        // blank to the right of it.
        drawRepeatBracket(dc, bodyLeft + (size.cx - repeatWidth - indentWidth) + blank, target.top, target.bottom,
                          repeatCount, colour, blank);
    }
}

void EditorSection::paintInformation(XDC& dc, const CRect& target, const cantica::SongDisplayProfile& profile)
{
    const int infoWidth = profile.infoWidth();
    CRect labelColumn(target.left, target.top, target.left + labelWidth, target.bottom);
    // The three blanks counted in measure are spent here: one before the values, one behind them,
    // and one left unfilled before the body. With 155, 60 and 5 the fill runs from 60 to 150 and
    // the text starts at 65.
    CRect valueColumn(target.left + labelWidth, target.top, target.left + infoWidth - blankWidth, target.bottom);
    dc.FillRect(&labelColumn, kLabelFill);
    dc.FillRect(&valueColumn, kValueFill);
    valueColumn.left += blankWidth;

    GFont titleFont = profile.getFont(kTitleStyle, 1.0);
    titleFont.select(dc);
    const auto titles = labels();
    for (std::size_t k = 0; k < titles.size(); ++k) {
        // Rows count from the top, while the column fills run over the full height, so a tall
        // section shows plain fill below its third row.
        CRect row(labelColumn.left, target.top + rowHeight * int(k), labelColumn.right,
                  target.top + rowHeight * int(k + 1));
        dc.drawText(titles[k], row, XDC_RIGHT);
    }
    GFont valueFont = profile.getFont(kValueStyle, 1.0);
    valueFont.select(dc);
    const auto shown = values(*this);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        CRect row(valueColumn.left, target.top + rowHeight * int(k), valueColumn.right,
                  target.top + rowHeight * int(k + 1));
        dc.drawText(shown[k], row, 0);
    }

    const CRect body(target.left + infoWidth, target.top, target.right, target.bottom);
    dc.FillRect(&body, kBodyFill);
}

} // namespace versewright
