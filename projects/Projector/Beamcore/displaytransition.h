/* DisplayTransition: how a display change is shown (at once, or a cross-fade of a length),
 * and its XML element <displaytransition>. A value type; one thread at a time. */
#ifndef BEAMCORE_DISPLAYTRANSITION_H
#define BEAMCORE_DISPLAYTRANSITION_H

#include <vellrt/vlstring.h>

#include <cstdint>

namespace xml {
class XmlNode;
}

inline constexpr int32_t TRANSITION_NONE = 0;
inline constexpr int32_t TRANSITION_FADE = 1;

class DisplayTransition {
public:
    DisplayTransition() noexcept = default;
    DisplayTransition(int32_t type, int32_t durationMs) noexcept : m_type(type), m_duration(durationMs) {}
    DisplayTransition(const DisplayTransition&) noexcept = default;
    DisplayTransition& operator=(const DisplayTransition&) noexcept = default;
    virtual ~DisplayTransition() = default;

    // Other types than 0 and 1 are kept and sent unchanged; only 1 fades.
    int32_t type() const noexcept { return m_type; }
    void type(int32_t value) noexcept { m_type = value; }
    int32_t duration() const noexcept { return m_duration; }
    void duration(int32_t ms) noexcept { m_duration = ms; }

    bool operator==(const DisplayTransition& other) const noexcept
    {
        return m_type == other.m_type && m_duration == other.m_duration;
    }

    // "<displaytransition><duration>D</duration><type>T</type></displaytransition>".
    vell::VLString toXmlString() const;
    // Child elements "duration" and "type" (any case) set their member, the last one winning;
    // missing ones leave it; everything else is ignored.
    void loadFromNode(const xml::XmlNode& node);

private:
    int32_t m_type = TRANSITION_NONE;
    int32_t m_duration = 0;
};

#endif
