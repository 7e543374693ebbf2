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

bool VLIniFile::same(const VLString& a, const VLString& b) const
{
    return m_caseSensitive ? a == b : a.equalsNoCase(b);
}

std::u16string VLIniFile::indexKey(const VLString& name) const
{
    std::u16string key = name.utf16();
    if (!m_caseSensitive)
        for (char16_t& c : key)
            c = vl_foldCaseChar(c);
    return key;
}

void VLIniFile::rebuildIndex()
{
    m_index.clear();
    if (m_sections.empty())
        return;
    for (auto it = std::next(m_sections.begin()); it != m_sections.end(); ++it)
        if (!it->name.isEmpty())
            m_index[indexKey(it->name)].push_back(it);
}

VLIniFile::Section& VLIniFile::appendSection(const VLString& name)
{
    m_sections.push_back(Section{name, {}});
    auto added = std::prev(m_sections.end());
    if (m_sections.size() > 1 && !name.isEmpty())
        m_index[indexKey(name)].push_back(added);
    return *added;
}

vl_status VLIniFile::load(const VLString& path)
{
    VLTextFile file;
    vl_status status = file.open(path, VLTextFile::ModeRead);
    if (status != VL_STATUS_SUCCESS)
        return m_status = status;
    m_path = path;
    loadFromString(file.readAll());
    file.close();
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

} // namespace

// One pass over the text that makes each key and value once, straight from its characters:
// the song database's index has a hundred thousand lines or more, read at every start.
void VLIniFile::loadFromString(const VLString& text)
{
    m_sections.clear();
    m_index.clear();
    m_sections.push_back(Section{}); // the nameless section before the first header
    const std::u16string& units = text.utf16();
    const char16_t* p = units.data();
    const char16_t* const end = p + units.size();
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
            const size_t previousLines = m_sections.back().lines.size();
            // Sections of one file are mostly alike: room for as many lines as the one before
            // spares each section's list its growing steps.
            appendSection(VLString(name.data(), name.size())).lines.reserve(previousLines);
            continue;
        }
        const size_t equals = line.find(u'=');
        if (line.empty() || line.front() == u';' || line.front() == u'#' || equals == 0 ||
            equals == std::u16string_view::npos)
        {
            m_sections.back().lines.push_back(Line{VLString(), VLString(raw.data(), raw.size()), true});
            continue;
        }
        const std::u16string_view key = trimmedView(line.data(), line.data() + equals);
        const std::u16string_view value = trimmedView(line.data() + equals + 1, line.data() + line.size());
        m_sections.back().lines.push_back(
            Line{VLString(key.data(), key.size()), VLString(value.data(), value.size()), false});
    }
    m_changed = true;
}

VLString VLIniFile::toString() const
{
    VLString text;
    bool first = true;
    for (const Section& section : m_sections)
    {
        bool nameless = first && section.name.isEmpty();
        first = false;
        if (!nameless)
            text += VLString("[") + section.name + VLString("]\n");
        for (const Line& line : section.lines)
        {
            if (line.comment)
                text += line.value;
            else
                text += line.key + VLString("=") + line.value;
            text += u'\n';
        }
    }
    return text;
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
    auto found = m_index.find(indexKey(name));
    return found == m_index.end() ? nullptr : &*found->second.front();
}

VLIniFile::Section* VLIniFile::findSection(const VLString& name)
{
    return const_cast<Section*>(static_cast<const VLIniFile*>(this)->findSection(name));
}

const VLIniFile::Line* VLIniFile::findLine(const VLString& section, const VLString& key) const
{
    const Section* found = findSection(section);
    if (!found)
        return nullptr;
    for (const Line& line : found->lines)
        if (!line.comment && same(line.key, key))
            return &line;
    return nullptr;
}

bool VLIniFile::hasSection(const VLString& section) const
{
    const Section* found = findSection(section);
    return found && (!section.isEmpty() || !found->lines.empty());
}

bool VLIniFile::hasKey(const VLString& section, const VLString& key) const
{
    return findLine(section, key) != nullptr;
}

VLString VLIniFile::getString(const VLString& section, const VLString& key,
                              const VLString& defaultValue) const
{
    const Line* line = findLine(section, key);
    return line ? line->value : defaultValue;
}

int32_t VLIniFile::getInteger(const VLString& section, const VLString& key, int32_t defaultValue) const
{
    const Line* line = findLine(section, key);
    bool ok = false;
    int value = line ? line->value.toInt(&ok) : 0;
    return ok ? value : defaultValue;
}

double VLIniFile::getDouble(const VLString& section, const VLString& key, double defaultValue) const
{
    const Line* line = findLine(section, key);
    bool ok = false;
    double value = line ? line->value.toDouble(&ok) : 0.0;
    return ok ? value : defaultValue;
}

bool VLIniFile::getBool(const VLString& section, const VLString& key, bool defaultValue) const
{
    const Line* line = findLine(section, key);
    if (!line)
        return defaultValue;
    const VLString& value = line->value;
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
        m_sections.push_back(Section{});
    Section* found = findSection(section);
    if (!found)
        found = &appendSection(section);
    for (Line& line : found->lines)
        if (!line.comment && same(line.key, cleanKey))
        {
            if (!(line.value == clean))
            {
                line.value = clean;
                m_changed = true;
            }
            return;
        }
    found->lines.push_back(Line{cleanKey, clean, false});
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
        if (!it->comment && same(it->key, key))
        {
            found->lines.erase(it);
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
    auto found = m_index.find(indexKey(section));
    if (found == m_index.end())
        return false;
    std::vector<SectionList::iterator>& named = found->second;
    m_sections.erase(named.front());
    named.erase(named.begin());
    if (named.empty())
        m_index.erase(found);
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

VLStringArray VLIniFile::getKeys(const VLString& section) const
{
    VLStringArray keys;
    if (const Section* found = findSection(section))
        for (const Line& line : found->lines)
            if (!line.comment)
                keys.add(line.key);
    return keys;
}

} // namespace vell
