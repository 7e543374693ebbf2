// The display profile record: copies, clearing, colours, styles and the per-key tables.
#include <Cantica/songdisplayprofile.h>

#include <Cantica/keytables.h>
#include <Cantica/notes.h>

using vell::VLString;

namespace cantica {

namespace {

constexpr uint32_t kDefaultHighlightColor = 0x64FFFF;
constexpr double kDefaultFadeSeconds = 3.0;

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

SongDisplayProfile::SongDisplayProfile()
{
    clear();
}

SongDisplayProfile::SongDisplayProfile(const SongDisplayProfile& other)
{
    copyFrom(other);
    m_columnWidth = 0;
}

SongDisplayProfile& SongDisplayProfile::operator=(const SongDisplayProfile& other)
{
    if (this != &other) {
        const int32_t columnWidth = m_columnWidth;
        copyFrom(other);
        m_columnWidth = columnWidth;
    }
    return *this;
}

SongDisplayProfile::~SongDisplayProfile() = default;

void SongDisplayProfile::copyFrom(const SongDisplayProfile& other)
{
    m_filename = other.m_filename;
    m_fileStamp = other.m_fileStamp;
    m_name = other.m_name;
    m_title = other.m_title;
    m_type = other.m_type;
    m_transpose = other.m_transpose;
    m_flags = other.m_flags;
    m_columns = other.m_columns;
    m_columnGap = other.m_columnGap;
    m_pageBackgroundColor = other.m_pageBackgroundColor;
    m_highlightBackgroundColor = other.m_highlightBackgroundColor;
    m_highlightFadeTime = other.m_highlightFadeTime;
    m_lineColors = other.m_lineColors;
    m_styles = other.m_styles;
    m_chordSets = other.m_chordSets;
    m_keyNames = other.m_keyNames;
    m_defaultCapo = other.m_defaultCapo;
    m_defaultLocalTranspose = other.m_defaultLocalTranspose;
    m_columnWidth = other.m_columnWidth;
    m_currentKey = other.m_currentKey;
    m_capoPosition = other.m_capoPosition;
    m_infoWidth = other.m_infoWidth;
}

void SongDisplayProfile::clear()
{
    m_filename.clear();
    m_fileStamp = SongFileStamp();
    m_name.clear();
    m_title.clear();
    m_type = 0;
    m_transpose = 0;
    m_flags = 0;
    m_columns = 0;
    m_columnGap = 0;
    m_pageBackgroundColor = 0;
    m_currentKey = 0;
    m_lineColors.clear();
    m_styles.clear();
    m_chordSets.clear();
    m_highlightFadeTime = kDefaultFadeSeconds;
    m_highlightBackgroundColor = kDefaultHighlightColor;
}

void SongDisplayProfile::setLineColor(int index, uint32_t color)
{
    if (index >= m_lineColors.size())
        m_lineColors.resize(index + 1);
    m_lineColors[index] = color;
}

SongTextStyle& SongDisplayProfile::style(int index)
{
    if (index >= m_styles.size())
        m_styles.resize(index + 1);
    return m_styles[index];
}

const SongTextStyle& SongDisplayProfile::style(int index) const
{
    static const SongTextStyle kDefaultStyle;
    if (index >= m_styles.size())
        return kDefaultStyle;
    return m_styles[index];
}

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
    if (key < m_chordSets.size()) {
        VLString name = m_chordSets[key].name(note);
        if (!name.isEmpty())
            return name;
    }
    return cantica::builtInNoteName(key, note);
}

void SongDisplayProfile::setNoteName(int key, int note, const VLString& name)
{
    key = wrapNote(key);
    if (key >= m_chordSets.size())
        m_chordSets.resize(key + 1);
    SongChordSet& set = m_chordSets[key];
    if (set.size() < kNotesPerOctave)
        set.setName(kNotesPerOctave - 1, set.name(kNotesPerOctave - 1));
    set.setName(wrapNote(note), name);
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

bool SongDisplayProfile::editProfile(SongDisplayProfile*)
{
    return false;
}

} // namespace cantica
