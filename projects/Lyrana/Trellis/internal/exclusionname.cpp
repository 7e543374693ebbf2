// Single-instance name scopes on Linux: desktop, login session and user.
#include "exclusionname.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace trellis::internal {
namespace {

// Gathers what tells one desktop, login session or user from another and appends the chosen part
// to a base name. Gathering never fails as a whole: a fact that cannot be found stays empty, and
// composeExclusionName then falls back. Two processes get the same name only if they find the same
// facts. This limit shortens the domain and the user, not the desktop.
constexpr int kMaxNamePart = 64;

vell::VLString environment(const char* name)
{
    // An unset variable reads as an empty one, so the fallbacks treat both alike.
    const char* value = std::getenv(name);
    return vell::VLString(value ? value : "");
}

vell::VLString cut(const vell::VLString& text)
{
    return text.length() > kMaxNamePart ? text.left(kMaxNamePart) : text;
}

// The audit login-session id; absent when the kernel keeps none (4294967295 means unset).
std::optional<std::uint64_t> loginSessionId()
{
    std::ifstream file("/proc/self/sessionid");
    unsigned long long id = 0;
    if (!(file >> id) || id == 0xFFFFFFFFull)
        return std::nullopt;
    return id;
}

} // namespace

ExclusionFacts currentExclusionFacts()
{
    ExclusionFacts facts;
    facts.desktop = environment("XDG_SESSION_ID");
    if (facts.desktop.isEmpty())
        facts.desktop = environment("WAYLAND_DISPLAY");
    if (facts.desktop.isEmpty())
        facts.desktop = environment("DISPLAY");
    facts.sessionId = loginSessionId();
    facts.domain = environment("USERDOMAIN");
    if (facts.domain.isEmpty()) {
        // The zeroed buffer and the byte held back keep the name terminated even if gethostname
        // cuts it.
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0)
            facts.domain = vell::VLString(host);
    }
    facts.domain = cut(facts.domain);
    std::string user;
    // getpwuid returns storage that a later call may overwrite, so the name is copied at once.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        user = entry->pw_name;
    facts.user = cut(vell::VLString(user));
    return facts;
}

vell::VLString composeExclusionName(const vell::VLString& base, int type, const ExclusionFacts& facts)
{
    switch (type) {
    case 1:
        return facts.desktop.isEmpty() ? base : base + "-" + facts.desktop;
    case 2: {
        if (!facts.sessionId)
            return base;
        char text[24];
        // Session 5 gives "-0000000000000005", 17 characters that fit the buffer with their
        // terminator.
        std::snprintf(text, sizeof text, "-%08x%08x", unsigned(*facts.sessionId >> 32),
                      unsigned(*facts.sessionId & 0xFFFFFFFFu));
        return base + text;
    }
    case 3:
        return facts.user.isEmpty() ? base : base + "-" + facts.domain + "-" + facts.user;
    default:
        return base;
    }
}

} // namespace trellis::internal
