/* The monitor's trace texts: one or two lines for each leader message, the discovery lines, and
 * the connection lines. Pure functions; any thread. */
#ifndef CUEWATCH_TRACETEXT_H
#define CUEWATCH_TRACETEXT_H

#include <vellrt/vlmsg.h>
#include <vellrt/vlstring.h>

#include <cstdint>
#include <vector>

namespace util {
class VLAdvert;
}

namespace cuewatch {

// The lines that describe a received leader message (none for some incomplete messages).
std::vector<vell::VLString> leaderMessageLines(const vell::VLMsg& message);

// Discovery: an advert of any service seen or gone.
vell::VLString serviceAddedLine(const util::VLAdvert& advert);
vell::VLString serviceRemovedLine(const util::VLAdvert& advert);

// The leader listener's steps, each prefixed as the monitor shows them.
vell::VLString listenerLine(const vell::VLString& step);
// Stands for the oldest listener entries dropped while the window fell behind.
vell::VLString leaderDroppedLine(uint64_t count);

inline constexpr const char* kConnectedLine = "Connected to leader";
inline constexpr const char* kLostConnectionLine = "Lost connection to leader";

} // namespace cuewatch

#endif
