// SongLine: chord placement, copies and attributes.
#include <Cantica/songline.h>

#include <Cantica/enumnames.h>
#include <Cantica/songsection.h>

using vell::VLString;

namespace cantica {

SongLine::SongLine(const SongLine& other)
{
    *this = other;
}

SongLine& SongLine::operator=(const SongLine& other)
{
    // Assigning a line to itself would otherwise lose everything, because clear() empties the
    // source before it is copied.
    if (this == &other)
        return *this;
    clear();
    m_text = other.m_text;
    m_indent = other.m_indent;
    m_singers = other.m_singers;
    m_repeat = other.m_repeat;
    m_attributes = other.m_attributes;
    m_chords.reserve(other.m_chords.size());
    // Each chord is cloned, so editing one line never changes the other. Pointers to chords this
    // line held before are no longer valid.
    for (const auto& chord : other.m_chords)
        m_chords.push_back(std::make_unique<SongChord>(*chord));
    return *this;
}

// The owner is left out of the list and so starts as null. The chord objects themselves change
// hands, so pointers to them stay valid under the new line.
SongLine::SongLine(SongLine&& other) noexcept
    : m_text(std::move(other.m_text)), m_indent(other.m_indent), m_singers(other.m_singers),
      m_repeat(other.m_repeat), m_chords(std::move(other.m_chords)),
      m_attributes(std::move(other.m_attributes))
{
}

// m_owner is not assigned, so the line stays with its own section. The chords it held before are
// deleted when the list is replaced.
SongLine& SongLine::operator=(SongLine&& other) noexcept
{
    if (this == &other)
        return *this;
    m_text = std::move(other.m_text);
    m_indent = other.m_indent;
    m_singers = other.m_singers;
    m_repeat = other.m_repeat;
    m_chords = std::move(other.m_chords);
    m_attributes = std::move(other.m_attributes);
    return *this;
}

SongLine::~SongLine() = default;

void SongLine::clear()
{
    m_chords.clear();
    m_attributes.clear();
    m_text.clear();
    m_indent = 0;
    m_singers = 0;
    m_repeat = 0;
}

VLString SongLine::singersText() const
{
    return cantica::singerTypeName(m_singers);
}

const SongChord* SongLine::getChord(int i) const
{
    if (i < 0 || i >= getChordCount())
        vell::vl_throwIndexOutOfBounds(__FILE__, __LINE__, i, m_chords.size());
    // The range check above has ruled out negative values, so the cast to an unsigned index cannot
    // wrap.
    return m_chords[static_cast<size_t>(i)].get();
}

void SongLine::addChord(SongChord* chord)
{
    // Wrapping the pointer at once means the chord is deleted on every path that does not store
    // it; the caller must not delete it.
    addChord(std::unique_ptr<SongChord>(chord));
}

void SongLine::addChord(std::unique_ptr<SongChord> chord)
{
    if (!chord)
        return;
    // Both values are read up front because chord is null once it has been moved into the list.
    const int offset = chord->offset();
    const bool stored = chord->isStorable();
    // Readers place chords in offset order: a chord after the last one goes to the end without
    // a scan, so a line read with many chords does not cost a walk over the line per chord.
    if (stored && (m_chords.empty() || m_chords.back()->offset() < offset)) {
        m_chords.push_back(std::move(chord));
        if (m_owner)
            m_owner->hasChords(true);
        return;
    }
    // The walk stops at the first chord at or beyond the new offset. With chords at 0, 4 and 9, a
    // new one at 4 replaces the second, and one at 6 goes in before 9, which keeps the list
    // ascending with one chord per offset.
    auto it = m_chords.begin();
    while (it != m_chords.end() && (*it)->offset() < offset)
        ++it;
    if (it != m_chords.end() && (*it)->offset() == offset) {
        if (stored) {
            *it = std::move(chord);
        } else {
            // An empty chord acts as a removal here. If no chord has its offset, neither branch
            // applies and it is simply dropped.
            m_chords.erase(it);
            recheckOwnerChords();
        }
    } else if (stored) {
        m_chords.insert(it, std::move(chord));
    }
    // The section's flag follows its lines whichever way the chord was placed.
    if (stored && m_owner)
        m_owner->hasChords(true);
}

void SongLine::addChord(const SongChord& chord)
{
    // A chord already at that offset is overwritten in place, so pointers to it stay good.
    // One after the last chord has none to overwrite.
    const bool afterLast = m_chords.empty() || m_chords.back()->offset() < chord.offset();
    for (auto it = m_chords.begin(); !afterLast && it != m_chords.end(); ++it) {
        // An empty chord must not be copied over a stored one, so it leaves the loop and goes to
        // the owning overload, which erases instead.
        if ((*it)->offset() == chord.offset() && chord.isStorable()) {
            **it = chord;
            // The section need not be told: the line held a chord before and still holds one.
            return;
        }
        if ((*it)->offset() >= chord.offset())
            break;
    }
    addChord(std::make_unique<SongChord>(chord));
}

void SongLine::removeChord(int i)
{
    if (i < 0 || i >= getChordCount())
        return;
    m_chords.erase(m_chords.begin() + i);
    // Called after the erase, since the check looks at whether the list is now empty.
    recheckOwnerChords();
}

void SongLine::recheckOwnerChords()
{
    // While any chord remains here the section still has chords, so its lines are looked at again
    // only when this one runs empty.
    if (m_chords.empty() && m_owner)
        m_owner->checkForChords();
}

bool SongLine::getChordAtOffset(int offset, SongChord& out) const
{
    for (const auto& chord : m_chords) {
        if (chord->offset() == offset) {
            // The chord is copied, so later changes to out do not reach the line. When nothing
            // matches, out keeps its earlier value.
            out = *chord;
            return true;
        }
    }
    return false;
}

void SongLine::transpose(int n)
{
    for (auto& chord : m_chords)
        chord->transpose(n);
}

// The comparison is exact, so the caller must pass the name already in lower case. The result
// points into m_attributes and must not be kept across a change to the attributes.
const vell::VLValue* SongLine::findAttribute(const VLString& lowerName) const
{
    for (const vell::VLNamedValue& attribute : m_attributes)
        if (attribute.name == lowerName)
            return &attribute.value;
    return nullptr;
}

void SongLine::addAttribute(const vell::VLNamedValue& attribute)
{
    // Lowering the name on storage is what lets findAttribute compare exactly: "Tempo" and "TEMPO"
    // share one entry.
    const VLString name = attribute.name.toLower();
    for (vell::VLNamedValue& existing : m_attributes) {
        if (existing.name == name) {
            // Only the value is replaced, so the attribute keeps its place in the order writers
            // see.
            existing.value = attribute.value;
            return;
        }
    }
    m_attributes.add(vell::VLNamedValue(name, attribute.value));
}

void SongLine::setAttribute(const VLString& name, const VLString& text)
{
    addAttribute(vell::VLNamedValue(name, vell::VLValue(text)));
}

bool SongLine::getAttribute(const VLString& name, vell::VLValue& out) const
{
    const vell::VLValue* value = findAttribute(name.toLower());
    // out is left untouched when the attribute is missing.
    if (!value)
        return false;
    out = *value;
    return true;
}

bool SongLine::getBooleanAttribute(const VLString& name, bool defaultValue) const
{
    const vell::VLValue* value = findAttribute(name.toLower());
    // The default stands in only for a missing attribute; a stored value that converts to 0 gives
    // false even if defaultValue is true.
    return value ? value->toInt() != 0 : defaultValue;
}

int SongLine::getIntegerAttribute(const VLString& name, int defaultValue) const
{
    const vell::VLValue* value = findAttribute(name.toLower());
    return value ? value->toInt() : defaultValue;
}

VLString SongLine::getStringAttribute(const VLString& name, const VLString& defaultValue) const
{
    const vell::VLValue* value = findAttribute(name.toLower());
    return value ? value->toString() : defaultValue;
}

} // namespace cantica
