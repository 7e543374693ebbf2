// Song book records. No part of the suite fills them or links songs to them yet; they exist so
// that the song's book link has a type and book files can be opened.
#ifndef CANTICA_SONGBOOK_H
#define CANTICA_SONGBOOK_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

namespace cantica {

// Held by std::shared_ptr<const SongBook> where songs may link to it: a song keeps only a weak
// link (Song::book), so dropping the last owner of a book never leaves a song pointing at it.
// A shared book is not changed; any thread may read it.
class SongBook {
public:
    SongBook() = default;

    // Reads the file line by line and keeps nothing; 0, or the system's error number when the
    // file cannot be opened.
    int loadFromFile(const vell::VLString& path);
    void clear() {}
    bool flag() const noexcept { return m_flag; }

private:
    bool m_flag = true;
};

class SongBookEntry {
public:
    SongBookEntry(int index, int type, const vell::VLString& text) : m_text(text), m_type(type), m_index(index) {}
    virtual ~SongBookEntry() = default;
    SongBookEntry(const SongBookEntry&) = default;
    SongBookEntry& operator=(const SongBookEntry&) = default;

    const vell::VLString& text() const noexcept { return m_text; }
    int type() const noexcept { return m_type; }
    int index() const noexcept { return m_index; }
    int page() const noexcept { return m_page; }
    void setPage(int page) noexcept { m_page = page; }

private:
    vell::VLString m_text;
    int m_type = 0;
    int m_index = 0;
    int m_page = 0;
};

class SongBookFile {
public:
    const vell::VLString& file() const noexcept { return m_filename; }
    void setFilename(const vell::VLString& path) { m_filename = path; }
    const vell::VLString& title() const noexcept { return m_title; }
    void setTitle(const vell::VLString& title) { m_title = title; }
    int getIndexCount() const noexcept { return m_indexEntries.size(); }
    vell::VLString getIndex(int i) const { return m_indexEntries[i]; }
    void addIndex(const vell::VLString& text) { m_indexEntries.add(text); }
    int page() const noexcept { return m_page; }
    void setPage(int page) noexcept { m_page = page; }

private:
    vell::VLString m_filename;
    vell::VLString m_title;
    vell::VLStringArray m_indexEntries;
    int m_page = 0;
};

} // namespace cantica

#endif
