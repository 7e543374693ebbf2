// Words, line breaks and font switches of the page layout engine.
#include "gwords.h"

#include "gtextmeasure.h"
#include "xdc.h"

namespace {

/* Selects the object's font, when it has one, into the context. */
void selectFont(const GObject& object, CDC* dc)
{
    // Without a font of its own the object uses whatever font the context already has selected.
    if (GFont* font = object.font())
        font->select(dc);
}

} // namespace

GString::GString(const vell::VLString& text, bool spaceBefore) : GObject(nullptr), m_text(text)
{
    setFlags(GOBJ_SPACE_BEFORE, spaceBefore);
}

vell::VLString GString::shownText() const
{
    // The result depends on the place in the line, so a word that becomes or stops being first
    // must be fitted again before it is drawn.
    if (spaceBefore() && !isFirst())
        return vell::VLString(" ") + m_text;
    return m_text;
}

int GString::fit(CDC* dc, CRect rect)
{
    CDCSave save(dc);
    selectFont(*this, dc);
    GTextMeasure& measure = gTextMeasure();
    size(measure.extent(dc, shownText()));
    // Kept for draw, which turns it into the baseline: with rect.top 100 and an ascent of 12 the
    // baseline is 112. Drawing before any fit would put the baseline at rect.top.
    m_ascent = measure.ascent(dc);
    return width() > rect.Width() ? GFIT_TOO_WIDE : GFIT_FITS;
}

int GString::draw(CDC* dc, CRect rect)
{
    CDCSave save(dc);
    selectFont(*this, dc);
    if (dc)
        dc->SetBkMode(TRANSPARENT);
    gTextMeasure().drawLine(dc, shownText(), rect.left, rect.top + m_ascent, rect);
    return 0;
}

int GNewLine::fit(CDC* dc, CRect)
{
    CDCSave save(dc);
    selectFont(*this, dc);
    // Taking the height of a space gives an otherwise empty line its full height.
    size(0, gTextMeasure().lineHeight(dc));
    return GFIT_ENDS_LINE;
}

int GNewLine::draw(CDC*, CRect)
{
    return 0;
}

int GSelectFont::apply()
{
    // Both fit and draw come through here, so the words that follow are measured and drawn in the
    // same font.
    setCurrentFont(&m_font);
    return 0;
}

int GSelectFont::fit(CDC*, CRect)
{
    return apply();
}

int GSelectFont::draw(CDC*, CRect)
{
    return apply();
}

int GSelectDefaultFont::apply()
{
    setCurrentFont(nullptr);
    return 0;
}

int GSelectDefaultFont::fit(CDC*, CRect)
{
    return apply();
}

int GSelectDefaultFont::draw(CDC*, CRect)
{
    return apply();
}
