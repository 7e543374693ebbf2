// INI file parsing and writing that keeps sections, keys and comments in their order.
#include "vlinifile.h"

#include <vellrt/vlfile.h>

#include <iterator>
#include <string_view>

namespace vell {

VLIniFile::VLIniFile(const VLString& path, bool autoLoad, bool autoSave)
    : m_path(path), m_autoSave(autoSave)
{
    if (autoLoad && !path.isEmpty())
        m_status = load(path);
}

VLIniFile::~VLIniFile()
{
    if (m_autoSave && m_changed && !m_path.isEmpty())
        save(m_path);
}

// The index holds iterators into the list it was built for, so a copy builds its own.
VLIniFile::VLIniFile(const VLIniFile& other)
    : m_path(other.m_path), m_sections(other.m_sections), m_autoSave(other.m_autoSave),
      m_changed(other.m_changed), m_caseSensitive(other.m_caseSensitive), m_status(other.m_status)
{
    rebuildIndex();
}

VLIniFile& VLIniFile::operator=(const VLIniFile& other)
{
    if (this != &other)
    {
        m_path = other.m_path;
        m_sections = other.m_sections;
        m_autoSave = other.m_autoSave;
        m_changed = other.m_changed;
        m_caseSensitive = other.m_caseSensitive;
        m_status = other.m_status;
        rebuildIndex();
    }
    return *this;
}

void VLIniFile::setCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == m_caseSensitive)
        return;
    m_caseSensitive = caseSensitive;
    rebuildIndex();
}

bool VLIniFile::same(std::u16string_view a, std::u16string_view b) const
{
    if (m_caseSensitive || a.size() != b.size())
        return a == b;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && vl_foldCaseChar(a[i]) != vl_foldCaseChar(b[i]))
            return false;
    return true;
}

// A section's buffer only grows while it is read; an edit that cannot reuse the room of the
// value it replaces adds to the end, and the buffer is made anew once more of it lies unused
// than in use, so a value changed again and again does not grow it without end.
void VLIniFile::Section::append(std::u16string_view key, std::u16string_view value, bool comment)
{
    Line line;
    line.keyStart = static_cast<uint32_t>(text.size());
    line.keyLength = static_cast<uint32_t>(key.size());
    text.append(key);
    line.valueStart = static_cast<uint32_t>(text.size());
    line.valueLength = static_cast<uint32_t>(value.size());
    text.append(value);
    line.comment = comment;
    lines.push_back(line);
}

void VLIniFile::Section::setValue(Line& line, std::u16string_view newValue)
{
    if (newValue.size() <= line.valueLength)
    {
        std::copy(newValue.begin(), newValue.end(), text.begin() + line.valueStart);
        unusedUnits += line.valueLength - newValue.size();
        line.valueLength = static_cast<uint32_t>(newValue.size());
        return;
    }
    unusedUnits += line.valueLength;
    line.valueStart = static_cast<uint32_t>(text.size());
    line.valueLength = static_cast<uint32_t>(newValue.size());
    text.append(newValue);
    if (unusedUnits * 2 <= text.size())
        return;
    std::u16string packed;
    packed.reserve(text.size() - unusedUnits);
    for (Line& each : lines)
    {
        const std::u16string_view key = this->key(each);
        const std::u16string_view value = this->value(each);
        each.keyStart = static_cast<uint32_t>(packed.size());
        packed.append(key);
        each.valueStart = static_cast<uint32_t>(packed.size());
        packed.append(value);
    }
    text.swap(packed);
    unusedUnits = 0;
}

void VLIniFile::Section::erase(std::vector<Line>::iterator line)
{
    unusedUnits += line->keyLength + line->valueLength;
    lines.erase(line);
    if (lines.empty())
    {
        text.clear();
        unusedUnits = 0;
    }
}

size_t VLIniFile::NameHash::operator()(std::u16string_view name) const noexcept
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char16_t c : name)
        hash = (hash ^ (foldCase ? vl_foldCaseChar(c) : c)) * 0x100000001B3ull;
    return static_cast<size_t>(hash);
}

bool VLIniFile::NameEqual::operator()(std::u16string_view a, std::u16string_view b) const noexcept
{
    if (!foldCase || a.size() != b.size())
        return a == b;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && vl_foldCaseChar(a[i]) != vl_foldCaseChar(b[i]))
            return false;
    return true;
}

VLIniFile::SectionIndex VLIniFile::emptyIndex() const
{
    return SectionIndex(0, NameHash(!m_caseSensitive), NameEqual(!m_caseSensitive));
}

void VLIniFile::rebuildIndex()
{
    m_index = emptyIndex();
    if (m_sections.empty())
        return;
    for (auto it = std::next(m_sections.begin()); it != m_sections.end(); ++it)
        if (!it->name.isEmpty())
            m_index[it->name.utf16()].push_back(it);
}

VLIniFile::Section& VLIniFile::appendSection(VLString name)
{
    m_sections.emplace_back();
    m_sections.back().name = std::move(name);
    auto added = std::prev(m_sections.end());
    if (m_sections.size() > 1 && !added->name.isEmpty())
        m_index[added->name.utf16()].push_back(added);
    return *added;
}

vl_status VLIniFile::load(const VLString& path)
{
    // Read into a file of its own and taken over only when the whole file was read.
    VLIniFile read;
    read.m_caseSensitive = m_caseSensitive;
    read.beginParse();
    vl_status status = VLTextFile::readInPieces(path, [&read](std::u16string_view text) { read.parse(text); });
    if (status != VL_STATUS_SUCCESS)
        return m_status = status;
    // Swapping lists keeps the index's iterators pointing at the same sections.
    m_sections.swap(read.m_sections);
    m_index.swap(read.m_index);
    m_path = path;
    m_changed = false;
    return m_status = vl_status_setLastError(VL_STATUS_SUCCESS);
}

namespace {

// The blanks VLString::trimmed drops.
bool isBlank(char16_t c)
{
    return c == u' ' || (c >= 9 && c <= 13);
}

// [begin, end) without blanks at both ends.
std::u16string_view trimmedView(const char16_t* begin, const char16_t* end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    return std::u16string_view(begin, static_cast<size_t>(end - begin));
}

// Where the next line that begins with "[" starts in [p, end), or end.
const char16_t* nextHeader(const char16_t* p, const char16_t* end)
{
    for (bool lineStart = true; p < end; ++p)
    {
        if (lineStart && *p == u'[')
            return p;
        lineStart = *p == u'\n' || *p == u'\r' || (lineStart && isBlank(*p));
    }
    return end;
}

// Room for the lines of [p, end), a section's text: at least as many lines as there are (its
// line ends, and one for a last line without), and the units its keys and values take at most
// (the text without its line ends and without the "=" of each line that is no comment).
struct SectionRoom {
    size_t lines = 0;
    size_t units = 0;
};

SectionRoom roomFor(const char16_t* p, const char16_t* end)
{
    SectionRoom room;
    size_t dropped = 0;
    bool started = false; // a character other than a blank was seen on this line
    bool settled = false; // whether this line's "=" (kept in a comment, dropped once from a value line) is counted
    room.lines = p < end && end[-1] != u'\n' && end[-1] != u'\r' ? 1 : 0;
    for (const char16_t* c = p; c < end; ++c)
    {
        if (*c == u'\n' || *c == u'\r')
        {
            ++room.lines;
            ++dropped;
            started = settled = false;
        }
        else if (!started && !isBlank(*c))
        {
            started = true;
            settled = *c == u';' || *c == u'#' || *c == u'='; // a comment keeps every character
        }
        else if (*c == u'=' && !settled)
        {
            ++dropped;
            settled = true;
        }
    }
    room.units = static_cast<size_t>(end - p) - dropped;
    return room;
}

} // namespace

void VLIniFile::loadFromString(const VLString& text)
{
    beginParse();
    parse(text.utf16());
    m_changed = true;
}

void VLIniFile::beginParse()
{
    m_sections.clear();
    m_index = emptyIndex();
    m_sections.emplace_back(); // the nameless section before the first header
}

// One pass over the text that copies each key and value once, straight into its section's
// buffer: the song database's index has a hundred thousand lines or more, read at every start.
void VLIniFile::parse(std::u16string_view text)
{
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    while (p < end)
    {
        // Lines end at "\n", "\r\n" or a lone "\r" (older files), as text files read them;
        // a line end after the last line ends no further line.
        const char16_t* lineEnd = p;
        while (lineEnd < end && *lineEnd != u'\n' && *lineEnd != u'\r')
            ++lineEnd;
        const std::u16string_view raw(p, static_cast<size_t>(lineEnd - p));
        p = lineEnd;
        if (p < end && *p == u'\r')
        {
            if (++p < end && *p == u'\n')
                ++p;
        }
        else if (p < end)
        {
            ++p; // "\n"
        }
        const std::u16string_view line = trimmedView(raw.data(), raw.data() + raw.size());
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']')
        {
            const std::u16string_view name = trimmedView(line.data() + 1, line.data() + line.size() - 1);
            // Room for the section's lines up to the next header in this piece: a file read
            // takes little more memory than its keys and values, and no buffer is made twice.
            const SectionRoom room = roomFor(p, nextHeader(p, end));
            Section& added = appendSection(VLString(name.data(), name.size()));
            added.lines.reserve(room.lines);
            added.text.reserve(room.units);
            continue;
        }
        const size_t equals = line.find(u'=');
        if (line.empty() || line.front() == u';' || line.front() == u'#' || equals == 0 ||
            equals == std::u16string_view::npos)
        {
            m_sections.back().append({}, raw, true);
            continue;
        }
        m_sections.back().append(trimmedView(line.data(), line.data() + equals),
                                 trimmedView(line.data() + equals + 1, line.data() + line.size()), false);
    }
}

VLString VLIniFile::toString() const
{
    std::u16string text;
    bool first = true;
    for (const Section& section : m_sections)
    {
        bool nameless = first && section.name.isEmpty();
        first = false;
        if (!nameless)
        {
            text += u'[';
            text += section.name.utf16();
            text += u"]\n";
        }
        for (const Line& line : section.lines)
        {
            if (!line.comment)
            {
                text += section.key(line);
                text += u'=';
            }
            text += section.value(line);
            text += u'\n';
        }
    }
    return VLString(std::move(text));
}

vl_status VLIniFile::save(const VLString& path)
{
    if (path.isEmpty())
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    std::string bytes = toString().toUtf8();
    vl_status status = VLFile::writeAtomically(path, bytes.data(), bytes.size());
    if (status == VL_STATUS_SUCCESS)
    {
        m_path = path;
        m_changed = false;
    }
    return status;
}

// The empty name finds the nameless section before the first header only.
const VLIniFile::Section* VLIniFile::findSection(const VLString& name) const
{
    if (name.isEmpty())
        return m_sections.empty() ? nullptr : &m_sections.front();
    auto found = m_index.find(name.utf16());
    return found == m_index.end() ? nullptr : &*found->second.front();
}

VLIniFile::Section* VLIniFile::findSection(const VLString& name)
{
    return const_cast<Section*>(static_cast<const VLIniFile*>(this)->findSection(name));
}

bool VLIniFile::findValue(const VLString& section, const VLString& key, std::u16string_view& value) const
{
    const Section* found = findSection(section);
    if (!found)
        return false;
    for (const Line& line : found->lines)
        if (!line.comment && same(found->key(line), key.utf16()))
        {
            value = found->value(line);
            return true;
        }
    return false;
}

bool VLIniFile::hasSection(const VLString& section) const
{
    const Section* found = findSection(section);
    return found && (!section.isEmpty() || !found->lines.empty());
}

bool VLIniFile::hasKey(const VLString& section, const VLString& key) const
{
    std::u16string_view value;
    return findValue(section, key, value);
}

VLString VLIniFile::getString(const VLString& section, const VLString& key,
                              const VLString& defaultValue) const
{
    std::u16string_view value;
    return findValue(section, key, value) ? VLString(value.data(), value.size()) : defaultValue;
}

int32_t VLIniFile::getInteger(const VLString& section, const VLString& key, int32_t defaultValue) const
{
    std::u16string_view found;
    if (!findValue(section, key, found))
        return defaultValue;
    bool ok = false;
    int value = VLString(found.data(), found.size()).toInt(&ok);
    return ok ? value : defaultValue;
}

double VLIniFile::getDouble(const VLString& section, const VLString& key, double defaultValue) const
{
    std::u16string_view found;
    if (!findValue(section, key, found))
        return defaultValue;
    bool ok = false;
    double value = VLString(found.data(), found.size()).toDouble(&ok);
    return ok ? value : defaultValue;
}

bool VLIniFile::getBool(const VLString& section, const VLString& key, bool defaultValue) const
{
    std::u16string_view found;
    if (!findValue(section, key, found))
        return defaultValue;
    const VLString value(found.data(), found.size());
    if (value.equalsNoCase("true") || value.equalsNoCase("yes") || value.equalsNoCase("on"))
        return true;
    if (value.equalsNoCase("false") || value.equalsNoCase("no") || value.equalsNoCase("off"))
        return false;
    bool ok = false;
    int number = value.toInt(&ok);
    return ok ? number != 0 : defaultValue;
}

void VLIniFile::setString(const VLString& section, const VLString& key, const VLString& value)
{
    // Line ends inside a value would split it into new lines (and new keys) on reading.
    VLString clean = value;
    clean.replace("\r", " ").replace("\n", " ");
    VLString cleanKey = key.trimmed();
    if (m_sections.empty())
        m_sections.emplace_back();
    Section* found = findSection(section);
    if (!found)
        found = &appendSection(section);
    for (Line& line : found->lines)
        if (!line.comment && same(found->key(line), cleanKey.utf16()))
        {
            if (found->value(line) != clean.utf16())
            {
                found->setValue(line, clean.utf16());
                m_changed = true;
            }
            return;
        }
    found->append(cleanKey.utf16(), clean.utf16(), false);
    m_changed = true;
}

void VLIniFile::setInteger(const VLString& section, const VLString& key, int32_t value)
{
    setString(section, key, VLString::number(value));
}

void VLIniFile::setDouble(const VLString& section, const VLString& key, double value)
{
    setString(section, key, VLString::number(value, 'g', 17));
}

bool VLIniFile::removeKey(const VLString& section, const VLString& key)
{
    Section* found = findSection(section);
    if (!found)
        return false;
    for (auto it = found->lines.begin(); it != found->lines.end(); ++it)
        if (!it->comment && same(found->key(*it), key.utf16()))
        {
            found->erase(it);
            m_changed = true;
            return true;
        }
    return false;
}

// Removes the first section of that name; the empty name removes the first "[]" section after
// the nameless one (never the nameless one itself).
bool VLIniFile::removeSection(const VLString& section)
{
    if (section.isEmpty())
    {
        for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
            if (it != m_sections.begin() && it->name.isEmpty())
            {
                m_sections.erase(it);
                m_changed = true;
                return true;
            }
        return false;
    }
    auto found = m_index.find(section.utf16());
    if (found == m_index.end())
        return false;
    // The index's key is the first section's own name: taken out before that section goes,
    // and put back under the next one's name when another section has it.
    auto named = m_index.extract(found);
    const SectionList::iterator removed = named.mapped().front();
    named.mapped().erase(named.mapped().begin());
    if (!named.mapped().empty())
    {
        named.key() = named.mapped().front()->name.utf16();
        m_index.insert(std::move(named));
    }
    m_sections.erase(removed);
    m_changed = true;
    return true;
}

void VLIniFile::clear()
{
    m_sections.clear();
    m_index.clear();
    m_changed = true;
}

VLStringArray VLIniFile::getSections() const
{
    VLStringArray names;
    bool first = true;
    for (const Section& section : m_sections)
    {
        if (!first || !section.name.isEmpty())
            names.add(section.name);
        first = false;
    }
    return names;
}

bool VLIniFile::hasRepeatedSectionNames() const noexcept
{
    for (const auto& named : m_index)
        if (named.second.size() > 1)
            return true;
    return false;
}

VLStringArray VLIniFile::getKeys(const VLString& section) const
{
    VLStringArray keys;
    if (const Section* found = findSection(section))
        for (const Line& line : found->lines)
            if (!line.comment)
                keys.add(VLString(found->key(line).data(), found->key(line).size()));
    return keys;
}

} // namespace vell
