// Region names and one region's text.
#include "displayregion.h"

#include <Beamcore/displaystatus.h>

// Collects one region's lines and fits them into a given room. The status supplies the font and
// minimum size and receives the size used. calculate() remembers its inputs and result, so a
// repeated call with equal inputs hands over the stored size without a new layout; clearing the
// region drops that memory.
vell::VLString DisplayRegion::name(int region)
{
    static const char* const kNames[REGION_COUNT] = {"Body", "Header", "Footer", "Alert"};
    return isValid(region) ? vell::VLString(kNames[region]) : vell::VLString();
}

void DisplayRegion::addline(const vell::VLString& text)
{
    int end = text.length();
    while (end > 0) {
        const char16_t c = text[end - 1];
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            break;
        --end;
    }
    m_block.addline(text.left(end));
    m_changed = true;
}

void DisplayRegion::clear()
{
    m_block.clear();
    m_fit.reset();
    m_changed = true;
}

void DisplayRegion::calculate(beamcore::TextMeasurer& measurer, int width, int height, DisplayStatus& status,
                              int pageHeight)
{
    const DisplayFont& font = status.displayFont(m_number);
    const double minimum = status.minimumSize(m_number);
    // The block's own changed flag is needed here, because new lines alter none of the other
    // values compared.
    if (m_fit && !m_block.changed() && m_fit->width == width && m_fit->height == height
        && m_fit->pageHeight == pageHeight && m_fit->minimumPoints == minimum && m_fit->font == font) {
        // The size is stored again even for a kept fit, as the status may have been cleared or be
        // another object since.
        status.currentSize(m_number, m_fit->points);
        return;
    }
    beamcore::BlockView view;
    view.pageHeight = pageHeight;
    // Header, Footer and Alert ignore their font's vertical alignment. A Body with alignment 0
    // keeps the view's initial anchor.
    if (m_number == REGION_HEADER)
        view.anchor = beamcore::BlockAnchor::Top;
    else if (m_number == REGION_FOOTER || m_number == REGION_ALERT)
        view.anchor = beamcore::BlockAnchor::Bottom;
    else if (font.vAlign() == 1)
        view.anchor = beamcore::BlockAnchor::Middle;
    else if (font.vAlign() == 2)
        view.anchor = beamcore::BlockAnchor::Bottom;
    const double used = m_block.calculate(measurer, width, height, font, minimum, view);
    m_fit = Fit{width, height, pageHeight, font, minimum, used};
    status.currentSize(m_number, used);
}
