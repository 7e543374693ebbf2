// The leader's options in the program's own group.
#include <Cuecaller/controllers/leaderoptions.h>

#include <Hearth/appconfig.h>

using vell::VLString;

namespace cuecaller {

// Both getters and both setters pass through this name, so a value stored by set is found again by
// the get of the same type. For a program named "Lead" the group is "options/Lead"; it is built
// anew at each call, so nothing here caches it.
VLString LeaderOptions::group() const
{
    return VLString("options/") + m_config.program().name();
}

VLString LeaderOptions::programName() const
{
    return m_config.program().name();
}

VLString LeaderOptions::get(const char* name, const VLString& fallback) const
{
    return m_config.getRegistryString(group(), VLString(name), fallback);
}

int32_t LeaderOptions::get(const char* name, int32_t fallback) const
{
    return m_config.getRegistryInteger(group(), VLString(name), fallback);
}

void LeaderOptions::set(const char* name, const VLString& value)
{
    m_config.setRegistryString(group(), VLString(name), value);
}

void LeaderOptions::set(const char* name, int32_t value)
{
    m_config.setRegistryInteger(group(), VLString(name), value);
}

} // namespace cuecaller
