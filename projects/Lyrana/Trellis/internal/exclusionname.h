/* The facts that make a single-instance name unique per desktop, login session or user, and
 * the composition of the name from them. Any thread. */
#ifndef TRELLIS_INTERNAL_EXCLUSIONNAME_H
#define TRELLIS_INTERNAL_EXCLUSIONNAME_H

#include <cstdint>
#include <optional>

#include <vellrt/vlstring.h>

namespace trellis::internal {

struct ExclusionFacts {
    vell::VLString desktop;                  // $XDG_SESSION_ID, else the display's name
    std::optional<std::uint64_t> sessionId;  // the kernel's login-session id
    vell::VLString domain;                   // $USERDOMAIN, else the host name (64 at most)
    vell::VLString user;                     // the user's login name (64 at most)
};

/* What this process finds out. */
ExclusionFacts currentExclusionFacts();

/* type 0: base; 1: base-desktop; 2: base-%08x%08x of the session id (high, low);
 * 3: base-domain-user. The base alone when the fact is missing or the type unknown. */
vell::VLString composeExclusionName(const vell::VLString& base, int type, const ExclusionFacts& facts);

} // namespace trellis::internal

#endif
