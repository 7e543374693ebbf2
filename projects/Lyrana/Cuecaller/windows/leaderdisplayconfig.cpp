// LeaderDisplayConfig: the leader's defaults over the list appearance record.
#include <Cuecaller/windows/leaderdisplayconfig.h>

namespace cuecaller {

LeaderDisplayConfig::LeaderDisplayConfig() : ListDisplayConfig(kLeaderDisplayGroup, 3, true)
{
    mainFontSize = 14.0;
    columnTitleFontSize = 14.0;
    selectionFontSize = 14.0;
}

GFont LeaderDisplayConfig::mainFont(DWORD color) const
{
    return GFont(mainFontName, mainFontSize, mainFontStyle, color);
}

} // namespace cuecaller
