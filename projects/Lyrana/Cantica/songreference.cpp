// SongReference construction and reset.
#include <Cantica/songreference.h>

namespace cantica {

SongReference::SongReference(const vell::VLString& type, const vell::VLString& value) : m_value(value)
{
    setAttribute("type", type);
}

void SongReference::clear()
{
    m_value.clear();
    m_attributes.clear();
}

} // namespace cantica
