// SongReference: a reference attached to a song's information (a scripture passage, a
// recording, a book), made of a value text and named attributes; its kind is the attribute
// "type".
#ifndef CANTICA_SONGREFERENCE_H
#define CANTICA_SONGREFERENCE_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

namespace cantica {

// A plain value; used by one thread at a time, or
// read by many while its song is shared through a SongRef (songref.h).
class SongReference {
public:
    SongReference(const vell::VLString& type = vell::VLString(), const vell::VLString& value = vell::VLString());

    // Empties the value and every attribute, the type included.
    void clear();

    vell::VLString type() const { return getAttribute("type"); }
    void type(const vell::VLString& type) { setAttribute("type", type); }
    const vell::VLString& value() const noexcept { return m_value; }
    void value(const vell::VLString& value) { m_value = value; }

    // The attribute's text, empty when it is not defined.
    vell::VLString getAttribute(const vell::VLString& name) const { return m_attributes.get(name); }
    void setAttribute(const vell::VLString& name, const vell::VLString& text) { m_attributes.set(name, text); }
    // Every attribute in the order it was first set, for writers.
    const vell::VLStringAssocArray& attributes() const noexcept { return m_attributes; }

    // The "reference" element of the XML song forms (written by the song file code).
    vell::VLString writeToText() const;

    bool operator==(const SongReference& other) const = default;

private:
    vell::VLString m_value;
    vell::VLStringAssocArray m_attributes;
};

} // namespace cantica

#endif
