/* LeaderDisplayConfig: the leader's appearance record in "DisplayConfig/Cuecaller" (per user):
 * the main colours and font, the column title font and colours and the three row kinds of the
 * song database picker (title, first line, index entry). Read when the application object is
 * made and written back when it goes. The record has the shape of the song tools' list
 * appearance, with 14-point fonts. Window thread. */
#ifndef CUECALLER_WINDOWS_LEADERDISPLAYCONFIG_H
#define CUECALLER_WINDOWS_LEADERDISPLAYCONFIG_H

#include <ListWindow/listdisplayconfig.h>

namespace cuecaller {

inline constexpr const char* kLeaderDisplayGroup = "DisplayConfig/Cuecaller";

class LeaderDisplayConfig : public ListDisplayConfig {
public:
    LeaderDisplayConfig();
    // The main font (picker buttons and filter line) in the given colour.
    GFont mainFont(DWORD color) const;
};

} // namespace cuecaller

#endif
