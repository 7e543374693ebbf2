// The XML parser: one pass over UTF-16 or UTF-8 text that builds the element tree under a root
// element, converting names, values and text straight into UTF-16 strings.
#ifndef MARKLOOM_INTERNAL_XMLPARSER_H
#define MARKLOOM_INTERNAL_XMLPARSER_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <string>
#include <string_view>
#include <vector>

namespace xml {
class XmlAttr;
class XmlNode;
class XmlObject;
}

namespace xml::internal {

class XmlArena;

// Where and why a parse failed. Lines and columns count from 1; columns in characters.
struct XmlParseError {
    vl_status status = VL_STATUS_SUCCESS;
    int line = 0;
    int column = 0;
    std::string message;  // UTF-8, English
};

// CharT is char16_t (UTF-16 text) or char (UTF-8 bytes; a byte that is no valid UTF-8 is
// read as its windows-1252 character, as xmlencoding.h says).
template <class CharT>
class XmlParser {
public:
    // Parses [begin, end); the text must stay alive and unchanged during parse(). The objects
    // of the tree are made in `arena`, which must outlive them.
    XmlParser(const CharT* begin, const CharT* end, int maxDepth, XmlArena& arena);
    // Deletes whatever a failed parse built and did not hand over.
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // Appends the document's top-level elements to `root`. On failure returns the status,
    // fills `error` and leaves `root` as it was.
    vl_status parse(XmlNode& root, bool requireDeclaration, XmlParseError& error);

    // When set before parse(), a text that ends inside elements (and nowhere else wrong: not
    // inside a tag, comment or section) is taken as if their closing tags followed.
    void closeOpenElementsAtEnd(bool close) noexcept { m_closeAtEnd = close; }
    // Whether the last parse closed elements left open at the end.
    bool closedOpenElements() const noexcept { return m_closedAtEnd; }

    struct OpenElement {
        XmlNode* node;
        const CharT* tag;       // its "<", for messages about an element left open
        size_t firstChild;      // where its children begin in m_children
    };

    struct NameSlot {
        const CharT* begin = nullptr;
        size_t length = 0;
        size_t hash = 0;
        const vell::VLString* name = nullptr;
    };

private:
    vl_status parseDocument(XmlNode& root, bool requireDeclaration, XmlParseError& error);
    bool parseDeclaration(bool required);
    bool parseMarkup();
    bool parseStartTag();
    bool parseEndTag();
    bool skipComment();
    bool readCData();
    bool skipProcessingInstruction();
    bool skipDoctype();
    bool flushText();
    // Hands the innermost open element its children and makes its parent current.
    void closeElement();
    void takeAttributes(XmlNode& node);
    bool hasText() const noexcept { return m_rawTextEnd || !m_text.empty(); }
    // Decodes a run still in the source into m_text, before more is appended to it.
    void takeRawText();
    // Whether the character data since the last tag is white space only, once decoded.
    bool pendingTextIsSpace();
    // [begin, end) with its references decoded, written into the document's memory.
    std::u16string_view keepDecoded(const CharT* begin, const CharT* end);
    // A name or other range without references as UTF-16.
    std::u16string toUtf16(const CharT* begin, const CharT* end);
    // The document's one copy of the name written as [begin, end).
    const vell::VLString& sharedName(const CharT* begin, const CharT* end);
    bool fail(vl_status status, const CharT* at, std::string message);
    bool fail(const CharT* at, std::string message) {
        return fail(VL_STATUS_PARSE_ERROR, at, std::move(message));
    }
    int lineOf(const CharT* at) const;
    // UTF-8 forms of names for messages, cut to a readable length.
    std::string text(const CharT* begin, const CharT* end) const;
    std::string nameOf(const XmlNode& node) const;

    const CharT* m_begin;
    const CharT* m_end;
    const CharT* m_p;
    int m_maxDepth;

    XmlArena& m_arena;
    XmlNode* m_root = nullptr;
    XmlNode* m_current = nullptr;
    std::vector<OpenElement> m_stack;
    // Children of the open elements (and the top-level elements), handed to each element in
    // one exact-sized piece when it closes instead of growing its list child by child.
    std::vector<XmlObject*> m_children;
    std::vector<XmlAttr*> m_attributes;   // of the tag being read
    // Character data since the last tag: either one run still in the source, references not
    // yet decoded, [m_textStart, m_rawTextEnd), or decoded in m_text (m_rawTextEnd null).
    std::u16string m_text;
    const CharT* m_textStart = nullptr;   // where that character data began
    const CharT* m_rawTextEnd = nullptr;
    // Names seen so far, by their units in the source: an open-addressed table whose size is
    // a power of two, at most half full.
    std::vector<NameSlot> m_names;
    size_t m_nameCount = 0;
    bool m_closeAtEnd = false;
    bool m_closedAtEnd = false;
    bool m_seenElement = false;
    bool m_seenDoctype = false;
    XmlParseError* m_error = nullptr;
};

extern template class XmlParser<char16_t>;
extern template class XmlParser<char>;

} // namespace xml::internal

#endif
