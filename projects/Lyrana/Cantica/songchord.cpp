// Chord parsing, spelling and transposition.
#include <Cantica/songchord.h>

#include <Cantica/notes.h>
#include <Cantica/songdisplayprofile.h>

using vell::VLString;

namespace cantica {

SongChord::SongChord(const VLString& text, int offset) : m_offset(offset)
{
    *this = text;
}

SongChord& SongChord::operator=(const VLString& text)
{
    m_root = cantica::kNoNote;
    m_bass = cantica::kNoNote;
    m_suffix.clear();
    m_text.clear();

    // A "/" in first place belongs to the root part, which then cannot be read as a note.
    const int slash = text.find(u'/', 1);
    const VLString rootPart = slash > 0 ? text.left(slash) : text;

    int nameLength = 0;
    const int root = readNoteName(rootPart, &nameLength);
    if (root >= 0) {
        m_root = root;
        m_suffix = rootPart.mid(nameLength);
    }
    if (slash > 0) {
        const VLString bassPart = text.mid(slash + 1).trimmed();
        int bassLength = 0;
        m_bass = readNoteName(bassPart, &bassLength);
        // A bass that is not one whole note name ("C/X", "G/B7") cannot be spelled back from
        // root, suffix and bass: keep the user's text rather than silently shorten it.
        if (m_bass < 0 || bassLength != bassPart.length()) {
            m_root = cantica::kNoNote;
            m_bass = cantica::kNoNote;
            m_suffix.clear();
        }
    }
    // Kept verbatim so that writing the song back gives the user's text, blanks included.
    if (m_root < 0 && !text.trimmed().isEmpty())
        m_text = text;
    return *this;
}

VLString SongChord::storedText() const
{
    return isValid() ? toString(0, false) : m_text;
}

int SongChord::getNoteNumber(VLString& text)
{
    return readNoteName(text, text);
}

int SongChord::noteNumber(const VLString& text)
{
    return readNoteName(text);
}

VLString SongChord::toString(int transpose, bool both) const
{
    if (!isValid())
        return VLString();
    if (transpose < 0)
        transpose = wrapNote(transpose);

    const auto spell = [this](int shift) {
        VLString name = chordNoteName(m_root + shift);
        name += m_suffix;
        if (hasBass()) {
            name += u'/';
            name += chordNoteName(m_bass + shift);
        }
        return name;
    };

    if (transpose != 0 && both)
        return spell(0) + "(" + spell(transpose) + ")";
    return spell(transpose);
}

VLString SongChord::getDisplayString(const SongDisplayProfile* profile, int transpose,
                                     int localTranspose, int capo) const
{
    if (!isValid() || !profile)
        return VLString();

    // Negative sums are lifted into 0..11; larger ones are left for the profile's look-up,
    // which wraps them itself.
    const auto lift = [](int note) { return note < 0 ? wrapNote(note) : note; };
    const int note = lift(m_root + transpose + localTranspose);
    const int bassNote = hasBass() ? lift(m_bass + transpose + localTranspose) : cantica::kNoNote;
    capo = lift(capo);

    if (profile->showChords()) {
        const auto spell = [&](int capoPosition) {
            VLString name = profile->getNoteName(note, capoPosition);
            name += m_suffix;
            if (hasBass()) {
                name += u'/';
                name += profile->getNoteName(bassNote, capoPosition);
            }
            return name;
        };
        if (capo != 0 && profile->capoChordsInBrackets())
            return spell(0) + "(" + spell(capo) + ")";
        return spell(capo);
    }
    if (profile->showBass())
        return profile->getNoteName(hasBass() ? bassNote : note, capo);
    return VLString();
}

void SongChord::transpose(int n) noexcept
{
    if (m_root >= 0)
        m_root = wrapNote(m_root + n);
    if (m_bass >= 0)
        m_bass = wrapNote(m_bass + n);
}

} // namespace cantica
