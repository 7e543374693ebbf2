// Region names and one region's text.
#include "displayregion.h"

#include <Beamcore/displaystatus.h>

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
    m_changed = true;
}

void DisplayRegion::calculate(beamcore::TextMeasurer& measurer, int width, int height, DisplayStatus& status)
{
    const double used = m_block.calculate(measurer, width, height, status.displayFont(m_number),
                                          status.minimumSize(m_number));
    status.currentSize(m_number, used);
}
