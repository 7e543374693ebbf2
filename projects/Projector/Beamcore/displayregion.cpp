// Region names.
#include "displayregion.h"

vell::VLString DisplayRegion::name(int region)
{
    static const char* const kNames[REGION_COUNT] = {"Body", "Header", "Footer", "Alert"};
    return isValid(region) ? vell::VLString(kNames[region]) : vell::VLString();
}
