// Cantica: the song library's module object (the global theBaseApp) with the services that do
// not belong to one song: the string tables every text shown to users is looked up in, note
// names, chord lines, enumeration names and small text helpers.
#ifndef CANTICA_CANTICA_H
#define CANTICA_CANTICA_H

#include <Cantica/songchord.h>

#include <vellrt/vlarray.h>
#include <vellrt/vlinifile.h>
#include <vellrt/vlstring.h>

#include <memory>
#include <shared_mutex>
#include <vector>

namespace cantica {

// Any thread may call every member: the string tables are guarded by a reader/writer lock,
// and the other services keep no state.
class Cantica {
public:
    Cantica();
    Cantica(const Cantica&) = delete;
    Cantica& operator=(const Cantica&) = delete;
    // Deletes every string table.
    ~Cantica();

    // Adds the INI file at path to the string tables: at the end of the search order when
    // append is true, at its front when false. A path that is no existing file (the empty
    // path included) adds nothing.
    void addStringTable(const vell::VLString& path, bool append);
    // The text of key in section from the first table, front to back, that has both (an empty
    // value counts as found); defaultText when none has.
    vell::VLString loadString(const vell::VLString& section, const vell::VLString& key,
                              const vell::VLString& defaultText) const;
    int stringTableCount() const;

    // The note of the name at the start of text (C C# Db D D# Eb E F F# Gb G G# Ab A A# Bb B,
    // case counts), -1 when there is none; rest receives the text after the name, or the
    // whole text.
    int getNoteNumber(const vell::VLString& text, vell::VLString& rest) const;
    int getNoteNumber(const vell::VLString& text) const;
    // Whether the line reads as a line of chords rather than lyrics.
    bool isChords(const vell::VLString& line) const;
    // Appends the chords of a chord line at the columns where they start.
    void convertToChords(const vell::VLString& line, vell::VLArray<SongChord>& chords) const;

    // Enumeration names (see enumnames.h for the tables).
    int getSingerType(const vell::VLString& name) const;
    vell::VLString getSingerTypeAsString(int code) const;
    int getSectionTypeFromString(const vell::VLString& name) const;
    vell::VLString getSectionTypeAsString(int type) const;
    int getTargetFromString(const vell::VLString& text) const;
    vell::VLString getTargetAsString(int bits, const vell::VLString& separator) const;
    vell::VLString getTextStyleAsString(int style) const;
    int getTextStyle(const vell::VLString& name) const;

    // a, b and c joined.
    vell::VLString enclose(const vell::VLString& a, const vell::VLString& b, const vell::VLString& c) const;
    // before + "<tag attributes>" + content + "</tag>" + after; no blank after the tag when
    // attributes is empty. Nothing is encoded: callers pass encoded text.
    vell::VLString encloseXml(const vell::VLString& tag, const vell::VLString& content,
                              const vell::VLString& attributes, const vell::VLString& before,
                              const vell::VLString& after) const;

private:
    mutable std::shared_mutex m_tablesLock;
    std::vector<std::unique_ptr<vell::VLIniFile>> m_stringTables;
};

// The library's one module object, alive for the life of the process (defined with the
// library's other globals in globals.cpp, which fixes their order).
extern Cantica theBaseApp;

} // namespace cantica

#endif
