// Escaping outside text for the log, and the rate limiters for repeated warnings.
#include <Hearth/logtext.h>

#include <cstdio>

namespace util {

// Turns outside text into one printable log line and thins out repeated warnings. The escaper
// walks the UTF-8 bytes, so characters of several bytes pass through unchanged unless they are C1
// controls. LogRateLimiter remembers when it last let a line through and how many it has held back
// since; PerHostLogLimiter looks up the limiter of one host and leaves the decision to it.
std::string escapeForLog(const vell::VLString& text)
{
    const std::string utf8 = text.toUtf8();
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // C1 controls arrive as the two bytes C2 80..C2 9F.
        const bool c1 = byte == 0xC2 && i + 1 < utf8.size() &&
                        static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (byte == '\\')
            out += "\\\\";
        else if (byte == '\n')
            out += "\\n";
        else if (byte == '\r')
            out += "\\r";
        else if (byte == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7F || c1)
        {
            // The ++i consumes the second byte of a C1 pair, which would otherwise be written
            // again: C2 85 becomes \x85, a single 1B becomes \x1B.
            const unsigned value = c1 ? static_cast<unsigned char>(utf8[++i]) : byte;
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
            out += escaped;
        }
        else
            out += static_cast<char>(byte);
    }
    return out;
}

bool LogRateLimiter::allow(uint64_t& skipped, Clock::time_point now)
{
    if (m_logged && now - m_lastLogged < m_interval)
    {
        ++m_skipped;
        return false;
    }
    // Handed over and reset only when a line is logged; on false the caller's skipped is left
    // untouched.
    skipped = m_skipped;
    m_skipped = 0;
    m_logged = true;
    m_lastLogged = now;
    return true;
}

bool PerHostLogLimiter::allow(uint32_t host, uint64_t& skipped, Clock::time_point now)
{
    // A host already in the table never triggers the sweep, however full the table is.
    if (m_hosts.size() >= m_maxHosts && m_hosts.find(host) == m_hosts.end())
    {
        for (auto it = m_hosts.begin(); it != m_hosts.end();)
            it = it->second.due(now) ? m_hosts.erase(it) : std::next(it);
        if (m_hosts.size() >= m_maxHosts)
            return false; // too many hosts at once to name each
    }
    // try_emplace keeps an existing limiter with its count; a new host gets a fresh one, whose
    // first call returns true.
    return m_hosts.try_emplace(host, m_interval).first->second.allow(skipped, now);
}

} // namespace util
