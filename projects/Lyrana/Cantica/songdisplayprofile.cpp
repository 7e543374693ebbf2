// Per-key name and suggestion tables of a display profile.
#include <Cantica/songdisplayprofile.h>

#include <Cantica/keytables.h>
#include <Cantica/notes.h>

using vell::VLString;

namespace cantica {

namespace {

int tableEntry(const vell::VLIntegerArray& table, int key)
{
    return key >= 0 && key < table.size() ? table[key] : 0;
}

void setTableEntry(vell::VLIntegerArray& table, int key, int value)
{
    if (key < 0)
        return;
    if (key >= table.size())
        table.resize(key + 1);
    table[key] = value;
}

} // namespace

VLString SongDisplayProfile::getKeyName(int key) const
{
    key = wrapNote(key);
    if (key < m_keyNames.size() && !m_keyNames[key].isEmpty())
        return m_keyNames[key];
    return cantica::builtInKeyName(key);
}

void SongDisplayProfile::setKeyName(int key, const VLString& name)
{
    key = wrapNote(key);
    if (key >= m_keyNames.size())
        m_keyNames.resize(key + 1);
    m_keyNames[key] = name;
}

VLString SongDisplayProfile::getNoteName(int key, int note, int capo) const
{
    if (capo < 0)
        capo = 0;
    key = wrapNote(wrapNote(key) + capo);
    note = wrapNote(wrapNote(note) + capo);
    if (key < m_noteNames.size()) {
        const vell::VLStringArray& names = m_noteNames[key];
        if (note < names.size() && !names[note].isEmpty())
            return names[note];
    }
    return cantica::builtInNoteName(key, note);
}

void SongDisplayProfile::setNoteName(int key, int note, const VLString& name)
{
    key = wrapNote(key);
    if (key >= m_noteNames.size())
        m_noteNames.resize(key + 1);
    vell::VLStringArray& names = m_noteNames[key];
    if (names.size() < kNotesPerOctave)
        names.resize(kNotesPerOctave);
    names[wrapNote(note)] = name;
}

int SongDisplayProfile::defaultCapoPosition(int key) const
{
    return tableEntry(m_defaultCapo, key);
}

void SongDisplayProfile::defaultCapoPosition(int key, int capo)
{
    setTableEntry(m_defaultCapo, key, capo);
}

int SongDisplayProfile::defaultLocalTranspose(int key) const
{
    return tableEntry(m_defaultLocalTranspose, key);
}

void SongDisplayProfile::defaultLocalTranspose(int key, int semitones)
{
    setTableEntry(m_defaultLocalTranspose, key, semitones);
}

void SongDisplayProfile::useBuiltInKeyTables(bool withCapo, bool withLocalTranspose)
{
    for (int key = 0; key < kNotesPerOctave; ++key) {
        setKeyName(key, cantica::builtInKeyName(key));
        for (int note = 0; note < kNotesPerOctave; ++note)
            setNoteName(key, note, cantica::builtInNoteName(key, note));
        defaultCapoPosition(key, withCapo ? cantica::builtInDefaultCapoPosition(key) : 0);
        defaultLocalTranspose(key, withLocalTranspose ? cantica::builtInDefaultLocalTranspose(key) : 0);
    }
}

} // namespace cantica
