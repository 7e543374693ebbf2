// SongInfo: the named properties of a song (title, author, copyright, key, sequence and any
// other name a song file brings), its song book index entries, categories and references.
#ifndef CANTICA_SONGINFO_H
#define CANTICA_SONGINFO_H

#include <Cantica/songreference.h>

#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>
#include <vellrt/vlvalue.h>

namespace cantica {

// A value type with deep copies; used by one thread at a time, or
// read by many while its song is shared through a SongRef (songref.h).
class SongInfo {
public:
    // A new information holds the key "C" and nothing else.
    SongInfo();
    SongInfo(const SongInfo&) = default;
    SongInfo(SongInfo&&) noexcept = default;
    SongInfo& operator=(const SongInfo&) = default;
    SongInfo& operator=(SongInfo&&) noexcept = default;
    ~SongInfo() = default;

    // Empties the attributes (the key included), index entries, categories and references.
    void clear();

    // Attribute names match without regard to case, so a file's "Key" element is the song's
    // key; a name keeps the spelling it was first stored with. The text is empty when the
    // attribute is not defined.
    vell::VLString getAttribute(const vell::VLString& name) const;
    bool hasAttribute(const vell::VLString& name) const;
    // Stores the value's text form.
    void setAttribute(const vell::VLString& name, const vell::VLValue& value);
    // Every attribute in the order it was first set, for writers.
    const vell::VLStringAssocArray& attributes() const noexcept { return m_attributes; }

    vell::VLString title() const { return getAttribute("title"); }
    vell::VLString author() const { return getAttribute("author"); }
    vell::VLString copyright() const { return getAttribute("copyright"); }
    vell::VLString sequence() const { return getAttribute("sequence"); }
    void setTitle(const vell::VLString& text) { setAttribute("title", text); }
    void setAuthor(const vell::VLString& text) { setAttribute("author", text); }
    void setCopyright(const vell::VLString& text) { setAttribute("copyright", text); }
    void setKey(const vell::VLString& text) { setAttribute("key", text); }
    void sequence(const vell::VLString& text) { setAttribute("sequence", text); }

    // Index entries, categories and references; an index outside a list throws
    // vell::VLIndexOutOfBoundsException.
    int getIndexCount() const noexcept { return m_indexEntries.size(); }
    vell::VLString getIndex(int i) const { return m_indexEntries[i]; }
    void addIndex(const vell::VLString& text) { m_indexEntries.add(text); }
    void removeIndex(int i) { m_indexEntries.remove(i); }
    int getCategoryCount() const noexcept { return m_categories.size(); }
    vell::VLString getCategory(int i) const { return m_categories[i]; }
    void addCategory(const vell::VLString& text) { m_categories.add(text); }
    void removeCategory(int i) { m_categories.remove(i); }
    int getReferenceCount() const noexcept { return m_references.size(); }
    SongReference getReference(int i) const { return m_references[i]; }
    void addReference(const SongReference& reference) { m_references.add(reference); }
    void removeReference(int i) { m_references.remove(i); }

    // The key moved by transpose semitones: its note (0..11) and the text after its note name.
    // With relativeMajor set, a minor key ("m") gives its relative major. A song without a key
    // (or with a key that is no note name) reads as C with no suffix in every transposition, so
    // per-key tables indexed with the note stay in range; hasKeyNote tells such a song apart.
    void keyInfo(int transpose, int& note, vell::VLString& suffix, bool relativeMajor = false) const;
    // The note keyInfo gives for the same arguments.
    int keyNumber(int transpose = 0, bool relativeMajor = false) const;
    // The suffix keyInfo gives for transpose 0, such as "m" for Am.
    vell::VLString keySuffix() const;
    // The key transposed by n as text ("G/B" by 2 is "A/C#"); empty for a song without a key.
    vell::VLString keyName(int n = 0) const;
    // Whether the song's key begins with a note name (and so has a note to transpose and show).
    bool hasKeyNote() const;
    // Stores keyName(n) as the key; a song without a key keeps none.
    void transpose(int n);

    // The element of the information in song file form type: 1 the ".song" "info" element,
    // 3 the ".sng" "attributes" element (without index entries and categories); empty for
    // plain text and for the forms that are only read. Forwards to the form's writer.
    vell::VLString writeToText(int type) const;

    bool operator==(const SongInfo& other) const = default;

private:
    // Index of the attribute named name without regard to case, -1 when none.
    int findAttribute(const vell::VLString& name) const;

    vell::VLStringAssocArray m_attributes;
    vell::VLStringArray m_indexEntries;
    vell::VLStringArray m_categories;
    vell::VLArray<SongReference> m_references;
};

} // namespace cantica

#endif
