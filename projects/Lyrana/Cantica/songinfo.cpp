// SongInfo attributes and the key functions on its "key" attribute.
#include <Cantica/songinfo.h>

#include <Cantica/keys.h>

using vell::VLString;

namespace cantica {

SongInfo::SongInfo()
{
    setKey("C");
}

void SongInfo::clear()
{
    // The "C" set by the constructor is not put back, so a cleared object has no key until one is
    // stored.
    m_attributes.clear();
    m_indexEntries.clear();
    m_categories.clear();
    m_references.clear();
}

// Scans in stored order and returns a position that fits m_attributes.entry; callers must test for
// -1 before using it.
int SongInfo::findAttribute(const VLString& name) const
{
    int index = 0;
    for (const auto& entry : m_attributes) {
        if (entry.first.equalsNoCase(name))
            return index;
        ++index;
    }
    return -1;
}

VLString SongInfo::getAttribute(const VLString& name) const
{
    const int index = findAttribute(name);
    return index < 0 ? VLString() : m_attributes.entry(index).second;
}

bool SongInfo::hasAttribute(const VLString& name) const
{
    return findAttribute(name) >= 0;
}

void SongInfo::setAttribute(const VLString& name, const vell::VLValue& value)
{
    const int index = findAttribute(name);
    // Replacing under the stored spelling keeps one entry per name whatever case callers use.
    m_attributes.set(index < 0 ? name : m_attributes.entry(index).first, value.toString());
}

void SongInfo::keyInfo(int transpose, int& note, VLString& suffix, bool relativeMajor) const
{
    // A single reading supplies both results, so note and suffix belong to the same transposition.
    // keyNumber and keySuffix each make their own reading and keep one half.
    cantica::KeyReading reading = cantica::readKey(getAttribute("key"), transpose, relativeMajor);
    note = reading.note;
    suffix = std::move(reading.suffix);
}

int SongInfo::keyNumber(int transpose, bool relativeMajor) const
{
    return cantica::readKey(getAttribute("key"), transpose, relativeMajor).note;
}

VLString SongInfo::keySuffix() const
{
    // Relative major is off so that a minor key is read as itself: Am gives "m" instead of being
    // turned into C.
    return cantica::readKey(getAttribute("key"), 0, false).suffix;
}

VLString SongInfo::keyName(int n) const
{
    return cantica::transposeKeyText(getAttribute("key"), n);
}

bool SongInfo::hasKeyNote() const
{
    return cantica::keyHasNote(getAttribute("key"));
}

void SongInfo::transpose(int n)
{
    // Without this test a song lacking a key would gain an empty "key" attribute, which
    // hasAttribute would report and writers would see.
    if (!getAttribute("key").isEmpty())
        setKey(keyName(n));
}

} // namespace cantica
