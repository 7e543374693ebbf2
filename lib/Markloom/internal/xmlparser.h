// The XML parser: one pass over UTF-16 text that builds the element tree under a root element.
#ifndef MARKLOOM_INTERNAL_XMLPARSER_H
#define MARKLOOM_INTERNAL_XMLPARSER_H

#include <Basalt/vl_status.h>

#include <string>
#include <vector>

namespace xml {
class XmlNode;
}

namespace xml::internal {

// Where and why a parse failed. Lines and columns count from 1; columns in UTF-16 units.
struct XmlParseError {
    vl_status status = VL_STATUS_SUCCESS;
    int line = 0;
    int column = 0;
    std::string message;  // UTF-8, English
};

class XmlParser {
public:
    // Parses [begin, end); the text must stay alive and unchanged during parse().
    XmlParser(const char16_t* begin, const char16_t* end, int maxDepth);

    // Appends the document's top-level objects to `root`. On failure returns the status and
    // fills `error`; `root` then holds whatever was built, and the caller discards it.
    vl_status parse(XmlNode& root, bool requireDeclaration, XmlParseError& error);

private:
    struct OpenElement {
        XmlNode* node;
        const char16_t* tag;  // its "<", for messages about an element left open
    };

    bool parseDeclaration(bool required);
    bool parseMarkup();
    bool parseStartTag();
    bool parseEndTag();
    bool skipComment();
    bool readCData();
    bool skipProcessingInstruction();
    bool skipDoctype();
    bool flushText();
    bool fail(vl_status status, const char16_t* at, std::string message);
    bool fail(const char16_t* at, std::string message) {
        return fail(VL_STATUS_PARSE_ERROR, at, std::move(message));
    }
    int lineOf(const char16_t* at) const;
    // UTF-8 forms of names for messages, cut to a readable length.
    std::string text(const char16_t* begin, const char16_t* end) const;
    std::string nameOf(const XmlNode& node) const;

    const char16_t* m_begin;
    const char16_t* m_end;
    const char16_t* m_p;
    int m_maxDepth;

    XmlNode* m_root = nullptr;
    XmlNode* m_current = nullptr;
    std::vector<OpenElement> m_stack;
    std::u16string m_text;                   // character data since the last tag, decoded
    const char16_t* m_textStart = nullptr;   // where that character data began
    std::u16string m_scratch;                // attribute values while they are decoded
    bool m_seenElement = false;
    bool m_seenDoctype = false;
    XmlParseError* m_error = nullptr;
};

} // namespace xml::internal

#endif
