// The module object's string tables, and its services forwarding to the note, chord-line and
// name tables.
#include <Cantica/cantica.h>

#include <Cantica/chordline.h>
#include <Cantica/enumnames.h>
#include <Cantica/notes.h>

#include <vellrt/vlfile.h>

#include <mutex>

using vell::VLString;

namespace cantica {

Cantica::Cantica() = default;

Cantica::~Cantica() = default;

void Cantica::addStringTable(const VLString& path, bool append)
{
    if (path.isEmpty() || !vell::VLFileInfo::isFile(path))
        return;
    auto table = std::make_unique<vell::VLIniFile>();
    table->setCaseSensitive(false); // section and key names are read as the platform reads INI files
    if (table->load(path) != VL_STATUS_SUCCESS)
        return;
    std::unique_lock lock(m_tablesLock);
    if (append)
        m_stringTables.push_back(std::move(table));
    else
        m_stringTables.insert(m_stringTables.begin(), std::move(table));
}

VLString Cantica::loadString(const VLString& section, const VLString& key, const VLString& defaultText) const
{
    std::shared_lock lock(m_tablesLock);
    for (const auto& table : m_stringTables) {
        if (table->hasKey(section, key))
            return table->getString(section, key);
    }
    return defaultText;
}

int Cantica::stringTableCount() const
{
    std::shared_lock lock(m_tablesLock);
    return static_cast<int>(m_stringTables.size());
}

int Cantica::getNoteNumber(const VLString& text, VLString& rest) const
{
    return cantica::readNoteName(text, rest);
}

int Cantica::getNoteNumber(const VLString& text) const
{
    return cantica::readNoteName(text);
}

bool Cantica::isChords(const VLString& line) const
{
    return cantica::isChordLine(line);
}

void Cantica::convertToChords(const VLString& line, vell::VLArray<SongChord>& chords) const
{
    cantica::convertChordLine(line, chords);
}

int Cantica::getSingerType(const VLString& name) const
{
    return cantica::singerTypeFromName(name);
}

VLString Cantica::getSingerTypeAsString(int code) const
{
    return cantica::singerTypeName(code);
}

int Cantica::getSectionTypeFromString(const VLString& name) const
{
    return cantica::sectionTypeFromName(name);
}

VLString Cantica::getSectionTypeAsString(int type) const
{
    return cantica::sectionTypeName(type);
}

int Cantica::getTargetFromString(const VLString& text) const
{
    return cantica::targetFromName(text);
}

VLString Cantica::getTargetAsString(int bits, const VLString& separator) const
{
    return cantica::targetName(bits, separator);
}

VLString Cantica::getTextStyleAsString(int style) const
{
    return cantica::textStyleName(style);
}

int Cantica::getTextStyle(const VLString& name) const
{
    return cantica::textStyleFromName(name);
}

VLString Cantica::enclose(const VLString& a, const VLString& b, const VLString& c) const
{
    return a + b + c;
}

VLString Cantica::encloseXml(const VLString& tag, const VLString& content, const VLString& attributes,
                             const VLString& before, const VLString& after) const
{
    VLString text = before;
    text += u'<';
    text += tag;
    if (!attributes.isEmpty()) {
        text += u' ';
        text += attributes;
    }
    text += u'>';
    text += content;
    text += "</";
    text += tag;
    text += u'>';
    text += after;
    return text;
}

} // namespace cantica
