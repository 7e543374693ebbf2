/* INI files: sections of key=value lines, read and written in their original order.
 *
 * Text form: lines end at "\n", "\r\n" or a lone "\r"; "[section]" lines open a section; "key=value" lines (blanks around key and value
 * dropped) belong to the section above them, or to the nameless section before the first
 * header; lines starting with ";" or "#" and blank lines are comments, kept in place when the
 * file is written back. Section and key names compare with case unless setCaseSensitive(false).
 * Files are read with byte-order-mark detection and written as UTF-8, atomically.
 * Sections are found through a hash index by name, so files of many thousand sections (the
 * song database's index has one per song) are read and changed in linear time. A file is read
 * in pieces, and each section keeps its keys and values in one buffer, so a file in memory
 * takes little more than its text.
 * An object belongs to one thread. */
#ifndef VELLRT_VLINIFILE_H
#define VELLRT_VLINIFILE_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vell {

class VLIniFile {
public:
    // With autoLoad the file is read at once (status() tells how it went); with autoSave a
    // changed object writes itself back when destroyed.
    explicit VLIniFile(const VLString& path = VLString(), bool autoLoad = false, bool autoSave = false);
    ~VLIniFile();
    VLIniFile(const VLIniFile& other);
    VLIniFile& operator=(const VLIniFile& other);

    // Replaces the content with the file's; a missing or unreadable file leaves the object
    // unchanged and returns the error. The path is remembered for save().
    vl_status load(const VLString& path);
    vl_status save(const VLString& path);
    vl_status save() { return save(m_path); }
    void loadFromString(const VLString& text);
    VLString toString() const;

    bool hasSection(const VLString& section) const;
    bool hasKey(const VLString& section, const VLString& key) const;
    VLString getString(const VLString& section, const VLString& key,
                       const VLString& defaultValue = VLString()) const;
    int32_t getInteger(const VLString& section, const VLString& key, int32_t defaultValue = 0) const;
    double getDouble(const VLString& section, const VLString& key, double defaultValue = 0.0) const;
    bool getBool(const VLString& section, const VLString& key, bool defaultValue = false) const;

    // Sets or replaces; a new key goes at the end of its section, a new section at the end.
    void setString(const VLString& section, const VLString& key, const VLString& value);
    void setInteger(const VLString& section, const VLString& key, int32_t value);
    void setDouble(const VLString& section, const VLString& key, double value);
    bool removeKey(const VLString& section, const VLString& key);
    bool removeSection(const VLString& section);
    void clear();

    VLStringArray getSections() const;
    // Calls visit(name) for each section getSections lists, in the same order, without a copy
    // of the names: name is the section's own, valid while the section is. Sections may not be
    // added or removed during the walk.
    template <class Visit>
    void forEachSection(Visit visit) const
    {
        bool first = true;
        for (const Section& section : m_sections)
        {
            if (!first || !section.name.isEmpty())
                visit(section.name);
            first = false;
        }
    }
    // Whether two sections with names have the same name, as names compare in this file.
    bool hasRepeatedSectionNames() const noexcept;
    VLStringArray getKeys(const VLString& section) const;
    // Calls visit(key, value) for every value of the section in file order, comments left out;
    // false when there is no such section. One look-up for a reader that takes a whole section.
    // key and value are std::u16string_view, valid until the section is next changed.
    template <class Visit>
    bool forEachValue(const VLString& section, Visit visit) const
    {
        const Section* found = findSection(section);
        if (!found)
            return false;
        for (const Line& line : found->lines)
            if (!line.comment)
                visit(found->key(line), found->value(line));
        return true;
    }

    // As forEachValue, with comment and blank lines too: visit(key, value, comment), where a
    // comment line has an empty key and its whole text as value.
    template <class Visit>
    bool forEachLine(const VLString& section, Visit visit) const
    {
        const Section* found = findSection(section);
        if (!found)
            return false;
        for (const Line& line : found->lines)
            visit(found->key(line), found->value(line), line.comment);
        return true;
    }

    void setCaseSensitive(bool caseSensitive);
    bool isChanged() const noexcept { return m_changed; }
    const VLString& path() const noexcept { return m_path; }
    vl_status status() const noexcept { return m_status; }

private:
    // A line's key and value as places in its section's buffer.
    struct Line {
        uint32_t keyStart = 0;
        uint32_t keyLength = 0; // 0 for a comment or blank line
        uint32_t valueStart = 0;
        uint32_t valueLength = 0; // the value, or the whole text of a comment line
        bool comment = false;
    };
    struct Section {
        VLString name;
        std::u16string text; // the keys and values of the lines, one after another
        std::vector<Line> lines;
        size_t unusedUnits = 0; // units of text that no line points at any more (after edits)

        std::u16string_view key(const Line& line) const noexcept
        {
            return std::u16string_view(text).substr(line.keyStart, line.keyLength);
        }
        std::u16string_view value(const Line& line) const noexcept
        {
            return std::u16string_view(text).substr(line.valueStart, line.valueLength);
        }
        void append(std::u16string_view key, std::u16string_view value, bool comment);
        void setValue(Line& line, std::u16string_view value);
        void erase(std::vector<Line>::iterator line);
    };

    using SectionList = std::list<Section>;

    bool same(std::u16string_view a, std::u16string_view b) const;
    // Section names as the index compares them, with or without case; a name is looked up as
    // it is given, without a folded copy.
    struct NameHash {
        NameHash() noexcept : foldCase(false) {}
        explicit NameHash(bool fold) noexcept : foldCase(fold) {}
        bool foldCase;
        size_t operator()(std::u16string_view name) const noexcept;
    };
    struct NameEqual {
        NameEqual() noexcept : foldCase(false) {}
        explicit NameEqual(bool fold) noexcept : foldCase(fold) {}
        bool foldCase;
        bool operator()(std::u16string_view a, std::u16string_view b) const noexcept;
    };
    // Every named section by its name, in file order: the first is the one found by name, and
    // the key is a view of that section's own name (sections stay in place in their list).
    using SectionIndex = std::unordered_map<std::u16string_view, std::vector<SectionList::iterator>, NameHash, NameEqual>;

    SectionIndex emptyIndex() const;
    void rebuildIndex();
    Section& appendSection(VLString name);
    const Section* findSection(const VLString& name) const;
    Section* findSection(const VLString& name);
    // The value of the key in the section; false when there is none.
    bool findValue(const VLString& section, const VLString& key, std::u16string_view& value) const;
    // Parsing: starts an empty file, then takes text that ends at a line end (or the file's end).
    void beginParse();
    void parse(std::u16string_view text);

    VLString m_path;
    // The nameless section before the first header is always first (empty when the file has
    // none); sections are kept in file order.
    SectionList m_sections;
    SectionIndex m_index;
    bool m_autoSave = false;
    bool m_changed = false;
    bool m_caseSensitive = true;
    vl_status m_status = VL_STATUS_SUCCESS;
};

} // namespace vell

#endif
