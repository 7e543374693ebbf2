// The XML parser. It reads the XML that song, set, profile, playlist and bible files use:
//
//   item                      handling
//   ------------------------  ----------------------------------------------------------------
//   <?xml ... ?>              only first (after a byte-order mark); its encoding was applied
//                             when the bytes were decoded; required when the caller says so
//   <!DOCTYPE ...[...]>       once, before the root; skipped with its internal subset, which is
//                             never read: no entity is defined, fetched or expanded
//   <!-- ... -->              skipped; text on both sides joins into one text piece
//   <?target ... ?>           skipped; the target "xml" outside the start is an error
//   <![CDATA[ ... ]]>         its characters join the text piece as written; inside elements only
//   <name attr="v" a2='v'>    names end at white space, "/", ">", "<", "=", quotes or "&";
//                             values in double or single quotes, references decoded
//   </name >                  must match the open element without regard to case
//   character data            "&amp; &lt; &gt; &quot; &apos; &#N; &#xH;" decoded; any other
//                             "&" kept as written; outside the root only white space,
//                             which is not kept
//
// Limits: nesting deeper than the caller's maximum is VL_STATUS_TOO_LARGE; any other
// malformation, including an unclosed element or tag at the end of the text (a truncated file)
// and a document without any element, is VL_STATUS_PARSE_ERROR with its line and column.
// Several top-level elements are accepted, as the suite's readers pick theirs by name.
#include "xmlparser.h"

#include "../xmlencoding.h"
#include "../xmlnode.h"
#include "xmlarena.h"
#include "xmlentities.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace xml::internal {
namespace {

constexpr size_t kMaxNameInMessage = 64;

bool isSpace(char16_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameEnd(char16_t c) {
    switch (c) {
    case ' ': case '\t': case '\r': case '\n':
    case '/': case '>': case '<': case '=': case '"': case '\'': case '&':
        return true;
    default:
        return false;
    }
}

bool startsWith(const char16_t* p, const char16_t* end, std::u16string_view prefix) {
    return static_cast<size_t>(end - p) >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), p);
}

// Position of `needle` in [from, end), or null.
const char16_t* findText(const char16_t* from, const char16_t* end, std::u16string_view needle) {
    const char16_t* found = std::search(from, end, needle.begin(), needle.end());
    return found == end ? nullptr : found;
}

const char16_t* skipSpace(const char16_t* p, const char16_t* end) {
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

bool allSpace(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), isSpace);
}

} // namespace

XmlParser::XmlParser(const char16_t* begin, const char16_t* end, int maxDepth, XmlArena& arena)
    : m_begin(begin), m_end(end), m_p(begin), m_maxDepth(maxDepth), m_arena(arena) {}

XmlParser::~XmlParser() {
    // Each object is in exactly one of these lists or in an element of them, never twice.
    for (XmlObject* object : m_children)
        delete object;
    for (XmlAttr* attr : m_attributes)
        delete attr;
}

vl_status XmlParser::parse(XmlNode& root, bool requireDeclaration, XmlParseError& error) {
    m_root = &root;
    m_current = &root;
    m_error = &error;
    error = XmlParseError();
    if (!parseDeclaration(requireDeclaration))
        return error.status;

    while (m_p < m_end) {
        const char16_t* run = m_p;
        while (m_p < m_end && *m_p != '<' && *m_p != '&')
            ++m_p;
        if (run != m_p) {
            if (!hasText()) {
                // Most text is one plain run: keep it where it is until it is stored.
                m_textStart = run;
                m_rawTextEnd = m_p;
            } else {
                takeRawText();
                m_text.append(run, m_p);
            }
        }
        if (m_p == m_end)
            break;
        if (*m_p == '&') {
            if (!hasText())
                m_textStart = m_p;
            takeRawText();
            const char16_t* next = decodeReference(m_p, m_end, m_text);
            if (next) {
                m_p = next;
            } else {
                m_text += u'&';
                ++m_p;
            }
            continue;
        }
        if (!parseMarkup())
            return error.status;
    }

    if (!m_stack.empty()) {
        const OpenElement& open = m_stack.back();
        fail(m_end, "unexpected end of the document: element <" + nameOf(*open.node)
                        + "> opened on line " + std::to_string(lineOf(open.tag))
                        + " is not closed");
        return error.status;
    }
    // Character data after the last element is not kept; it may only be white space.
    if (!allSpace(pendingText())) {
        fail(skipSpace(m_textStart, m_end), "text outside the root element");
        return error.status;
    }
    if (!m_seenElement) {
        fail(m_end, "the document has no element");
        return error.status;
    }
    auto& top = root.m_children.items();
    top.insert(top.end(), m_children.begin(), m_children.end());
    m_children.clear();
    return VL_STATUS_SUCCESS;
}

bool XmlParser::parseDeclaration(bool required) {
    if (m_p < m_end && *m_p == 0xFEFF)
        ++m_p;
    if (startsWith(m_p, m_end, u"<?xml") && m_p + 5 < m_end && (isSpace(m_p[5]) || m_p[5] == '?')) {
        const char16_t* close = findText(m_p + 5, m_end, u"?>");
        if (!close)
            return fail(m_p, "the XML declaration is not closed");
        m_p = close + 2;
        return true;
    }
    if (required)
        return fail(m_p, "the document does not begin with an XML declaration");
    return true;
}

bool XmlParser::parseMarkup() {
    const char16_t* lt = m_p;
    if (lt + 1 >= m_end)
        return fail(lt, "unexpected end of the document in a tag");
    switch (lt[1]) {
    case '/':
        return parseEndTag();
    case '?':
        return skipProcessingInstruction();
    case '!':
        if (startsWith(lt, m_end, u"<!--"))
            return skipComment();
        if (startsWith(lt, m_end, u"<![CDATA["))
            return readCData();
        if (startsWith(lt, m_end, u"<!DOCTYPE"))
            return skipDoctype();
        return fail(lt, "unknown markup declaration");
    default:
        return parseStartTag();
    }
}

bool XmlParser::flushText() {
    if (!hasText())
        return true;
    const std::u16string_view text = pendingText();
    if (m_current == m_root) {
        // White space around the root is layout, not content; keeping it would make every
        // save (which writes its own line end after the declaration) differ from the file.
        if (!allSpace(text))
            return fail(skipSpace(m_textStart, m_end), "text outside the root element");
    } else {
        m_children.reserve(m_children.size() + 1);  // so that the push cannot throw
        m_children.push_back(m_arena.create<XmlString>(vell::VLString(std::u16string(text))));
    }
    m_text.clear();
    m_rawTextEnd = nullptr;
    return true;
}

bool XmlParser::parseStartTag() {
    if (!flushText())
        return false;
    const char16_t* lt = m_p;
    const char16_t* q = lt + 1;
    while (q < m_end && !isNameEnd(*q))
        ++q;
    if (q == lt + 1)
        return fail(lt, "an element name must follow '<'");
    if (static_cast<int>(m_stack.size()) >= m_maxDepth)
        return fail(VL_STATUS_TOO_LARGE, lt,
                    "elements are nested deeper than " + std::to_string(m_maxDepth) + " levels");

    m_children.reserve(m_children.size() + 1);
    XmlNode* node = m_arena.create<XmlNode>(vell::VLString(std::u16string(lt + 1, q)));
    m_children.push_back(node);
    m_seenElement = true;

    for (;;) {
        q = skipSpace(q, m_end);
        if (q >= m_end)
            return fail(lt, "unexpected end of the document in tag <" + nameOf(*node) + ">");
        if (*q == '>') {
            takeAttributes(*node);
            m_stack.push_back({node, lt, m_children.size()});
            m_current = node;
            m_p = q + 1;
            return true;
        }
        if (*q == '/') {
            if (q + 1 < m_end && q[1] == '>') {
                takeAttributes(*node);
                m_p = q + 2;
                return true;
            }
            return fail(q, "'>' must follow '/' in tag <" + nameOf(*node) + ">");
        }
        const char16_t* attrName = q;
        while (q < m_end && !isNameEnd(*q))
            ++q;
        if (q == attrName)
            return fail(q, "unexpected character in tag <" + nameOf(*node) + ">");
        const char16_t* attrNameEnd = q;
        q = skipSpace(q, m_end);
        if (q >= m_end || *q != '=')
            return fail(attrName, "attribute " + text(attrName, attrNameEnd) + " has no value");
        q = skipSpace(q + 1, m_end);
        if (q >= m_end || (*q != '"' && *q != '\''))
            return fail(q, "the value of attribute " + text(attrName, attrNameEnd) + " is not quoted");
        const char16_t quote = *q++;
        const char16_t* value = q;
        q = std::find(q, m_end, quote);
        if (q >= m_end)
            return fail(value - 1, "the value of attribute " + text(attrName, attrNameEnd)
                                       + " is not closed");
        vell::VLString decoded;
        if (std::find(value, q, u'&') == q) {
            decoded = vell::VLString(std::u16string(value, q));
        } else {
            m_scratch.clear();
            appendDecoded(m_scratch, value, q);
            decoded = vell::VLString(std::u16string(m_scratch));
        }
        ++q;
        m_attributes.reserve(m_attributes.size() + 1);
        m_attributes.push_back(m_arena.create<XmlAttr>(
            vell::VLString(std::u16string(attrName, attrNameEnd)), std::move(decoded)));
    }
}

bool XmlParser::parseEndTag() {
    if (!flushText())
        return false;
    const char16_t* lt = m_p;
    const char16_t* name = lt + 2;
    const char16_t* q = name;
    while (q < m_end && !isNameEnd(*q))
        ++q;
    const char16_t* nameEnd = q;
    q = skipSpace(q, m_end);
    if (q >= m_end)
        return fail(lt, "unexpected end of the document in a closing tag");
    if (*q != '>')
        return fail(q, "unexpected character in closing tag </" + text(name, nameEnd) + ">");
    if (m_stack.empty())
        return fail(lt, "closing tag </" + text(name, nameEnd) + "> without an open element");
    const OpenElement& open = m_stack.back();
    const std::u16string_view closing(name, static_cast<size_t>(nameEnd - name));
    if (closing != std::u16string_view(open.node->name().utf16())
        && !vell::VLString(name, closing.size()).equalsNoCase(open.node->name())) {
        return fail(lt, "closing tag </" + text(name, nameEnd) + "> does not match <"
                            + nameOf(*open.node) + "> opened on line "
                            + std::to_string(lineOf(open.tag)));
    }
    // The element takes its children in one piece; from here on it owns them.
    const auto first = m_children.begin() + static_cast<std::ptrdiff_t>(open.firstChild);
    open.node->m_children.items().assign(first, m_children.end());
    m_children.erase(first, m_children.end());
    m_stack.pop_back();
    m_current = m_stack.empty() ? m_root : m_stack.back().node;
    m_p = q + 1;
    return true;
}

bool XmlParser::skipComment() {
    const char16_t* close = findText(m_p + 4, m_end, u"-->");
    if (!close)
        return fail(m_p, "comment is not closed");
    m_p = close + 3;
    return true;
}

bool XmlParser::readCData() {
    if (m_stack.empty())
        return fail(m_p, "CDATA section outside the root element");
    const char16_t* content = m_p + 9;
    const char16_t* close = findText(content, m_end, u"]]>");
    if (!close)
        return fail(m_p, "CDATA section is not closed");
    if (!hasText())
        m_textStart = m_p;
    takeRawText();
    m_text.append(content, close);
    m_p = close + 3;
    return true;
}

bool XmlParser::skipProcessingInstruction() {
    const char16_t* target = m_p + 2;
    const char16_t* q = target;
    while (q < m_end && !isNameEnd(*q) && *q != '?')
        ++q;
    if (vell::VLString(target, static_cast<size_t>(q - target)).equalsNoCase(u"xml"))
        return fail(m_p, "an XML declaration is only allowed at the start of the document");
    const char16_t* close = findText(q, m_end, u"?>");
    if (!close)
        return fail(m_p, "processing instruction is not closed");
    m_p = close + 2;
    return true;
}

bool XmlParser::skipDoctype() {
    const char16_t* lt = m_p;
    if (m_seenElement || m_seenDoctype)
        return fail(lt, "a DOCTYPE is only allowed once, before the root element");
    bool inSubset = false;
    const char16_t* q = lt + 9;
    while (q < m_end) {
        const char16_t c = *q;
        if (c == '"' || c == '\'') {
            q = std::find(q + 1, m_end, c);
            if (q >= m_end)
                break;
            ++q;
        } else if (inSubset && startsWith(q, m_end, u"<!--")) {
            q = findText(q + 4, m_end, u"-->");
            if (!q)
                break;
            q += 3;
        } else if (inSubset && startsWith(q, m_end, u"<?")) {
            q = findText(q + 2, m_end, u"?>");
            if (!q)
                break;
            q += 2;
        } else if (c == '[' && !inSubset) {
            inSubset = true;
            ++q;
        } else if (c == ']' && inSubset) {
            inSubset = false;
            ++q;
        } else if (c == '>' && !inSubset) {
            m_seenDoctype = true;
            m_p = q + 1;
            return true;
        } else {
            ++q;
        }
    }
    return fail(lt, "DOCTYPE is not closed");
}

void XmlParser::takeRawText() {
    if (m_rawTextEnd) {
        m_text.assign(m_textStart, m_rawTextEnd);
        m_rawTextEnd = nullptr;
    }
}

std::u16string_view XmlParser::pendingText() const {
    if (m_rawTextEnd)
        return std::u16string_view(m_textStart, static_cast<size_t>(m_rawTextEnd - m_textStart));
    return m_text;
}

void XmlParser::takeAttributes(XmlNode& node) {
    if (m_attributes.empty())
        return;
    node.m_attributes.items().assign(m_attributes.begin(), m_attributes.end());
    m_attributes.clear();
}

int XmlParser::lineOf(const char16_t* at) const {
    at = std::clamp(at, m_begin, m_end);
    return 1 + static_cast<int>(std::count(m_begin, at, u'\n'));
}

bool XmlParser::fail(vl_status status, const char16_t* at, std::string message) {
    at = std::clamp(at, m_begin, m_end);
    const char16_t* lineStart = at;
    while (lineStart > m_begin && lineStart[-1] != '\n')
        --lineStart;
    m_error->status = status;
    m_error->line = lineOf(at);
    m_error->column = 1 + static_cast<int>(at - lineStart);
    m_error->message = std::move(message);
    return false;
}

std::string XmlParser::text(const char16_t* begin, const char16_t* end) const {
    const size_t length = std::min(static_cast<size_t>(end - begin), kMaxNameInMessage);
    std::string result;
    appendUtf8(result, std::u16string_view(begin, length));
    return result;
}

std::string XmlParser::nameOf(const XmlNode& node) const {
    const std::u16string& name = node.name().utf16();
    return text(name.data(), name.data() + name.size());
}

} // namespace xml::internal
