/* The application messages that the monitor's reader posts to its window
 * (desktop/appmessage.h):
 *   message             wParam                                   data
 *   kMsgAdvert 0x8000   notification id AND 0x0FFFFFFF:          a util::VLAdvert copy
 *                       kAdvertAdded 0x301 added or known,
 *                       kAdvertRemoved 0x302 expired
 *   kMsgConnection      1 connected, 0 not connected             none
 *              0x8001 */
#ifndef BEACONWATCH_MONITORMESSAGES_H
#define BEACONWATCH_MONITORMESSAGES_H

#include <TesselBase/tesselprotocol.h>

#include <desktop/wintypes.h>

namespace beaconwatch {

inline constexpr UINT kMsgAdvert = WM_APP;
inline constexpr UINT kMsgConnection = WM_APP + 1;
inline constexpr WPARAM kAdvertAdded = tessel::MSG_SERVICE_ADDED & 0x0FFFFFFF;
inline constexpr WPARAM kAdvertRemoved = tessel::MSG_SERVICE_REMOVED & 0x0FFFFFFF;

} // namespace beaconwatch

#endif
