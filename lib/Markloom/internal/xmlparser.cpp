// The XML parser, for UTF-16 text and for UTF-8 bytes. It reads the XML that song, set,
// profile, playlist and bible files use:
//
//   item                      handling
//   ------------------------  ----------------------------------------------------------------
//   <?xml ... ?>              only first (after a byte-order mark); its encoding chose how the
//                             bytes are read (xmlencoding.h); required when the caller says so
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
//   white space, line ends    kept as written in text and values (no normalisation), so a
//                             parse-then-save loses nothing
//
// Limits: nesting deeper than the caller's maximum, and a tree that would pass the memory
// limit of its arena (XmlArena::setLimit), are VL_STATUS_TOO_LARGE; any other
// malformation, including an unclosed element or tag at the end of the text (a truncated file)
// and a document without any element, is VL_STATUS_PARSE_ERROR with its line and column.
// On request, elements still open at the end of the text are closed there instead (other
// programs write files that stop before their last closing tags); the caller is told.
// Several top-level elements are accepted, as the suite's readers pick theirs by name.
#include "xmlparser.h"

#include "../xmlencoding.h"
#include "../xmlnode.h"
#include "xmlarena.h"
#include "xmlentities.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include <emmintrin.h>

namespace xml::internal {
namespace {

constexpr size_t kMaxNameInMessage = 64;

template <class CharT>
bool isSpace(CharT c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct NameEndTable {
    bool ends[128] = {};
    constexpr NameEndTable() {
        for (unsigned char c : std::string_view(" \t\r\n/><=\"'&"))
            ends[c] = true;
    }
};
constexpr NameEndTable kNameEnd;

template <class CharT>
bool isNameEnd(CharT c) {
    const auto unit = static_cast<std::make_unsigned_t<CharT>>(c);
    return unit < 128 && kNameEnd.ends[unit];
}

// The next `unit` in [from, end), or end. Markup and quotes are ASCII, so in UTF-8 a byte
// search finds them exactly (no multi-byte sequence contains an ASCII byte).
template <class CharT>
const CharT* findUnit(const CharT* from, const CharT* end, CharT unit) {
    if constexpr (sizeof(CharT) == 1) {
        if (end - from >= 16) {
            // Most runs between markup are short: look at the first sixteen bytes here before
            // paying for a call.
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(unit)));
            if (hits)
                return from + std::countr_zero(static_cast<unsigned>(hits));
            from += 16;
        }
        if (from >= end)
            return end;
        const void* hit = std::memchr(from, unit, static_cast<size_t>(end - from));
        return hit ? static_cast<const CharT*>(hit) : end;
    } else {
        return std::find(from, end, unit);
    }
}

// Makes room for one more element, growing by half at least, so that the push that follows
// cannot throw and long lists do not move at every push.
template <class T>
[[gnu::noinline]] void growByHalf(std::vector<T>& items) {
    items.reserve(std::max<size_t>(16, items.capacity() + items.capacity() / 2));
}

template <class T>
inline void reserveOneMore(std::vector<T>& items) {
    if (items.size() == items.capacity()) [[unlikely]]
        growByHalf(items);
}

template <class CharT>
bool startsWith(const CharT* p, const CharT* end, std::string_view ascii) {
    if (static_cast<size_t>(end - p) < ascii.size())
        return false;
    for (size_t i = 0; i < ascii.size(); ++i)
        if (p[i] != static_cast<CharT>(ascii[i]))
            return false;
    return true;
}

// Position of the ASCII `needle` in [from, end), or null.
template <class CharT>
const CharT* findText(const CharT* from, const CharT* end, std::string_view needle) {
    const CharT first = static_cast<CharT>(needle[0]);
    for (const CharT* p = std::find(from, end, first); p < end; p = std::find(p + 1, end, first))
        if (startsWith(p, end, needle))
            return p;
    return nullptr;
}

template <class CharT>
const CharT* skipSpace(const CharT* p, const CharT* end) {
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

template <class CharT>
bool allSpace(const CharT* begin, const CharT* end) {
    return std::all_of(begin, end, isSpace<CharT>);
}

// Whether [begin, end) is ASCII.
template <class CharT>
bool isAscii(const CharT* begin, const CharT* end) {
    std::make_unsigned_t<CharT> bits = 0;
    for (const CharT* p = begin; p < end; ++p)
        bits |= static_cast<std::make_unsigned_t<CharT>>(*p);
    return bits < 0x80;
}

// Whether a name read from the text is exactly `name`, code unit for code unit.
template <class CharT>
bool sameUnits(const std::u16string& name, const CharT* begin, const CharT* end) {
    if (name.size() != static_cast<size_t>(end - begin))
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto unit = static_cast<std::make_unsigned_t<CharT>>(begin[i]);
        if (unit != name[i] || (sizeof(CharT) == 1 && unit >= 0x80))
            return false;  // UTF-8 beyond ASCII is compared as decoded text
    }
    return true;
}

// Whether the names at a and b, each `length` units long, are the same units. Most names are
// short: one masked load each when the text can be read eight bytes past both.
template <class CharT>
bool sameSourceName(const CharT* a, const CharT* b, size_t length, const CharT* readable) {
    const size_t bytes = length * sizeof(CharT);
    const CharT* later = std::max(a, b);
    if (bytes > 0 && bytes <= 8 && reinterpret_cast<const char*>(readable)
                                           - reinterpret_cast<const char*>(later) >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        return ((x ^ y) & (~uint64_t(0) >> (64 - 8 * bytes))) == 0;  // x86-64 is little-endian
    }
    return std::memcmp(a, b, bytes) == 0;
}

// A hash of the name [begin, end) taken eight bytes at a time; `readable` (at or after end)
// is how far the text may be read, so that a short name's last bytes come from one load.
template <class CharT>
size_t nameHash(const CharT* begin, const CharT* end, const CharT* readable) {
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    const size_t bytes = static_cast<size_t>(stop - p);
    uint64_t hash = bytes * 0x9E3779B97F4A7C15ull;
    for (; stop - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    }
    if (p < stop) {
        const size_t left = static_cast<size_t>(stop - p);
        uint64_t word = 0;
        if (reinterpret_cast<const unsigned char*>(readable) - p >= 8) {
            std::memcpy(&word, p, 8);
            word &= ~uint64_t(0) >> (64 - 8 * left);  // x86-64 is little-endian
        } else {
            std::memcpy(&word, p, left);
        }
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    }
    return static_cast<size_t>(hash ^ (hash >> 32));
}

} // namespace

// The working lists of the last parser on this thread, kept for the next one: loading a list
// of songs then asks the heap for none of them again. Large ones are given back.
template <class CharT>
struct SpareLists {
    std::vector<typename XmlParser<CharT>::OpenElement> stack;
    std::vector<XmlObject*> children;
    std::vector<XmlAttr*> attributes;
    std::vector<typename XmlParser<CharT>::NameSlot> names;
};

template <class CharT>
SpareLists<CharT>& spareLists() {
    thread_local SpareLists<CharT> lists;
    return lists;
}

template <class CharT>
XmlParser<CharT>::XmlParser(const CharT* begin, const CharT* end, int maxDepth, XmlArena& arena)
    : m_begin(begin), m_end(end), m_p(begin), m_maxDepth(maxDepth), m_arena(arena) {
    SpareLists<CharT>& spare = spareLists<CharT>();
    m_stack.swap(spare.stack);
    m_children.swap(spare.children);
    m_attributes.swap(spare.attributes);
    m_names.swap(spare.names);
    std::fill(m_names.begin(), m_names.end(), NameSlot());
    m_stack.reserve(16);
    m_children.reserve(64);
    m_attributes.reserve(8);
}

template <class CharT>
XmlParser<CharT>::~XmlParser() {
    // Each object is in exactly one of these lists or in an element of them, never twice.
    for (XmlObject* object : m_children)
        delete object;
    for (XmlAttr* attr : m_attributes)
        delete attr;
    m_stack.clear();
    m_children.clear();
    m_attributes.clear();
    constexpr size_t kKeptEntries = 4096;
    if (m_children.capacity() > kKeptEntries || m_names.size() > kKeptEntries)
        return;
    SpareLists<CharT>& spare = spareLists<CharT>();
    m_stack.swap(spare.stack);
    m_children.swap(spare.children);
    m_attributes.swap(spare.attributes);
    m_names.swap(spare.names);
}

template <class CharT>
vl_status XmlParser<CharT>::parse(XmlNode& root, bool requireDeclaration, XmlParseError& error) {
    try {
        return parseDocument(root, requireDeclaration, error);
    } catch (const XmlArena::LimitReached&) {
        // What the parse made so far is in the working lists, which the destructor empties.
        fail(VL_STATUS_TOO_LARGE, m_p, "the document's tree would take more memory than its size allows");
        return error.status;
    }
}

template <class CharT>
vl_status XmlParser<CharT>::parseDocument(XmlNode& root, bool requireDeclaration, XmlParseError& error) {
    m_root = &root;
    m_current = &root;
    m_error = &error;
    error = XmlParseError();
    if (!parseDeclaration(requireDeclaration))
        return error.status;

    while (m_p < m_end) {
        // Character data runs to the next "<": no reference can reach past one, so the run is
        // decoded as a whole when it is stored.
        const CharT* run = m_p;
        m_p = findUnit(m_p, m_end, CharT('<'));
        if (run != m_p) {
            if (!hasText()) {
                // Most text is one run: keep it where it is until it is stored.
                m_textStart = run;
                m_rawTextEnd = m_p;
            } else {
                takeRawText();
                appendDecoded(m_text, run, m_p);
            }
        }
        if (m_p == m_end)
            break;
        if (!parseMarkup())
            return error.status;
    }

    if (!m_stack.empty() && m_closeAtEnd) {
        // Text before the end belongs to the innermost element, as it would before its tag.
        if (!flushText())
            return error.status;
        while (!m_stack.empty())
            closeElement();
        m_closedAtEnd = true;
    }
    if (!m_stack.empty()) {
        const OpenElement& open = m_stack.back();
        fail(m_end, "unexpected end of the document: element <" + nameOf(*open.node)
                        + "> opened on line " + std::to_string(lineOf(open.tag))
                        + " is not closed");
        return error.status;
    }
    // Character data after the last element is not kept; it may only be white space.
    if (!pendingTextIsSpace()) {
        fail(skipSpace(m_textStart, m_end), "text outside the root element");
        return error.status;
    }
    if (!m_seenElement) {
        fail(m_end, "the document has no element");
        return error.status;
    }
    for (XmlObject*& object : m_children) {
        root.m_children.addLast(object);
        object = nullptr;  // the root owns it even if the next one finds no room
    }
    m_children.clear();
    return VL_STATUS_SUCCESS;
}

template <class CharT>
bool XmlParser<CharT>::parseDeclaration(bool required) {
    if constexpr (std::is_same_v<CharT, char16_t>) {
        if (m_p < m_end && *m_p == 0xFEFF)
            ++m_p;
    }
    if (startsWith(m_p, m_end, "<?xml") && m_p + 5 < m_end && (isSpace(m_p[5]) || m_p[5] == '?')) {
        const CharT* close = findText(m_p + 5, m_end, "?>");
        if (!close)
            return fail(m_p, "the XML declaration is not closed");
        m_p = close + 2;
        return true;
    }
    if (required)
        return fail(m_p, "the document does not begin with an XML declaration");
    return true;
}

template <class CharT>
bool XmlParser<CharT>::parseMarkup() {
    const CharT* lt = m_p;
    if (lt + 1 >= m_end)
        return fail(lt, "unexpected end of the document in a tag");
    switch (lt[1]) {
    case '/':
        return parseEndTag();
    case '?':
        return skipProcessingInstruction();
    case '!':
        if (startsWith(lt, m_end, "<!--"))
            return skipComment();
        if (startsWith(lt, m_end, "<![CDATA["))
            return readCData();
        if (startsWith(lt, m_end, "<!DOCTYPE"))
            return skipDoctype();
        return fail(lt, "unknown markup declaration");
    default:
        return parseStartTag();
    }
}

template <class CharT>
bool XmlParser<CharT>::flushText() {
    if (!hasText())
        return true;
    if (m_current == m_root) {
        // White space around the root is layout, not content; keeping it would make every
        // save (which writes its own line end after the declaration) differ from the file.
        if (!pendingTextIsSpace())
            return fail(skipSpace(m_textStart, m_end), "text outside the root element");
    } else {
        reserveOneMore(m_children);
        std::u16string_view value;
        if (m_rawTextEnd) {
            value = keepDecoded(m_textStart, m_rawTextEnd);
        } else {
            char16_t* units = m_arena.beginText(m_text.size());
            std::copy(m_text.begin(), m_text.end(), units);
            value = std::u16string_view(units, m_text.size());
        }
        m_children.push_back(m_arena.createText(value));
    }
    m_text.clear();
    m_rawTextEnd = nullptr;
    return true;
}

template <class CharT>
std::u16string_view XmlParser<CharT>::keepDecoded(const CharT* begin, const CharT* end) {
    // Converted straight into the document's memory: UTF-16 never has more units than the
    // source has code units, and what is left over goes back to the arena.
    const size_t count = static_cast<size_t>(end - begin);
    const bool slack = m_end - end >= static_cast<std::ptrdiff_t>(kConvertSlack);
    char16_t* units = m_arena.beginText(count + (slack ? kConvertSlack : 0));
    char16_t* last = convertInto(units, begin, end, slack ? m_end : end, true);
    m_arena.endText(last);
    return std::u16string_view(units, static_cast<size_t>(last - units));
}

template <class CharT>
bool XmlParser<CharT>::parseStartTag() {
    if (!flushText())
        return false;
    const CharT* lt = m_p;
    const CharT* q = lt + 1;
    while (q < m_end && !isNameEnd(*q))
        ++q;
    if (q == lt + 1)
        return fail(lt, "an element name must follow '<'");
    if (static_cast<int>(m_stack.size()) >= m_maxDepth)
        return fail(VL_STATUS_TOO_LARGE, lt,
                    "elements are nested deeper than " + std::to_string(m_maxDepth) + " levels");

    reserveOneMore(m_children);
    XmlNode* node = m_arena.create<XmlNode>(XmlNode::Name::shared(sharedName(lt + 1, q)));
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
        const CharT* attrName = q;
        while (q < m_end && !isNameEnd(*q))
            ++q;
        if (q == attrName)
            return fail(q, "unexpected character in tag <" + nameOf(*node) + ">");
        const CharT* attrNameEnd = q;
        q = skipSpace(q, m_end);
        if (q >= m_end || *q != '=')
            return fail(attrName, "attribute " + text(attrName, attrNameEnd) + " has no value");
        q = skipSpace(q + 1, m_end);
        if (q >= m_end || (*q != '"' && *q != '\''))
            return fail(q, "the value of attribute " + text(attrName, attrNameEnd) + " is not quoted");
        const CharT quote = *q++;
        const CharT* value = q;
        q = findUnit(q, m_end, quote);
        if (q >= m_end)
            return fail(value - 1, "the value of attribute " + text(attrName, attrNameEnd)
                                       + " is not closed");
        const vell::VLString& sharedAttrName = sharedName(attrName, attrNameEnd);
        const std::u16string_view decoded = keepDecoded(value, q);
        ++q;
        reserveOneMore(m_attributes);
        m_attributes.push_back(
            m_arena.createAttr(XmlNode::Name::shared(sharedAttrName), decoded));
    }
}

template <class CharT>
bool XmlParser<CharT>::parseEndTag() {
    if (!flushText())
        return false;
    const CharT* lt = m_p;
    const CharT* name = lt + 2;
    const CharT* q = name;
    while (q < m_end && !isNameEnd(*q))
        ++q;
    const CharT* nameEnd = q;
    q = skipSpace(q, m_end);
    if (q >= m_end)
        return fail(lt, "unexpected end of the document in a closing tag");
    if (*q != '>')
        return fail(q, "unexpected character in closing tag </" + text(name, nameEnd) + ">");
    if (m_stack.empty())
        return fail(lt, "closing tag </" + text(name, nameEnd) + "> without an open element");
    const OpenElement& open = m_stack.back();
    const vell::VLString& openName = open.node->name();
    // Nearly always the closing tag repeats the opening one's units; compare those first.
    const size_t length = static_cast<size_t>(nameEnd - name);
    const CharT* openTagName = open.tag + 1;
    const bool sameAsWritten = openTagName + length < m_end && isNameEnd(openTagName[length])
                               && sameSourceName(openTagName, name, length, m_end);
    if (!sameAsWritten && !sameUnits(openName.utf16(), name, nameEnd)) {
        const vell::VLString closing(toUtf16(name, nameEnd));
        if (closing != openName && !closing.equalsNoCase(openName)) {
            return fail(lt, "closing tag </" + text(name, nameEnd) + "> does not match <"
                                + nameOf(*open.node) + "> opened on line "
                                + std::to_string(lineOf(open.tag)));
        }
    }
    closeElement();
    m_p = q + 1;
    return true;
}

template <class CharT>
void XmlParser<CharT>::closeElement() {
    // The element takes its children in one piece; from here on it owns them.
    const OpenElement& open = m_stack.back();
    const size_t count = m_children.size() - open.firstChild;
    if (count) {
        XmlObject** block = m_arena.allocateArray<XmlObject*>(count);
        std::copy(m_children.begin() + static_cast<std::ptrdiff_t>(open.firstChild), m_children.end(), block);
        open.node->m_children.adopt(block, count);
        m_children.resize(open.firstChild);
    }
    m_stack.pop_back();
    m_current = m_stack.empty() ? m_root : m_stack.back().node;
}

template <class CharT>
bool XmlParser<CharT>::skipComment() {
    const CharT* close = findText(m_p + 4, m_end, "-->");
    if (!close)
        return fail(m_p, "comment is not closed");
    m_p = close + 3;
    return true;
}

template <class CharT>
bool XmlParser<CharT>::readCData() {
    if (m_stack.empty())
        return fail(m_p, "CDATA section outside the root element");
    const CharT* content = m_p + 9;
    const CharT* close = findText(content, m_end, "]]>");
    if (!close)
        return fail(m_p, "CDATA section is not closed");
    if (!hasText())
        m_textStart = m_p;
    takeRawText();
    appendRun(m_text, content, close);
    m_p = close + 3;
    return true;
}

template <class CharT>
bool XmlParser<CharT>::skipProcessingInstruction() {
    const CharT* target = m_p + 2;
    const CharT* q = target;
    while (q < m_end && !isNameEnd(*q) && *q != '?')
        ++q;
    if (vell::VLString(toUtf16(target, q)).equalsNoCase(u"xml"))
        return fail(m_p, "an XML declaration is only allowed at the start of the document");
    const CharT* close = findText(q, m_end, "?>");
    if (!close)
        return fail(m_p, "processing instruction is not closed");
    m_p = close + 2;
    return true;
}

template <class CharT>
bool XmlParser<CharT>::skipDoctype() {
    const CharT* lt = m_p;
    if (m_seenElement || m_seenDoctype)
        return fail(lt, "a DOCTYPE is only allowed once, before the root element");
    bool inSubset = false;
    const CharT* q = lt + 9;
    while (q < m_end) {
        const CharT c = *q;
        if (c == '"' || c == '\'') {
            q = std::find(q + 1, m_end, c);
            if (q >= m_end)
                break;
            ++q;
        } else if (inSubset && startsWith(q, m_end, "<!--")) {
            q = findText(q + 4, m_end, "-->");
            if (!q)
                break;
            q += 3;
        } else if (inSubset && startsWith(q, m_end, "<?")) {
            q = findText(q + 2, m_end, "?>");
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

template <class CharT>
std::u16string XmlParser<CharT>::toUtf16(const CharT* begin, const CharT* end) {
    // Names are short and nearly always ASCII: widen them straight into their string.
    if (isAscii(begin, end))
        return std::u16string(begin, end);
    return convertText(begin, end, m_end, false).utf16();
}

template <class CharT>
const vell::VLString& XmlParser<CharT>::sharedName(const CharT* begin, const CharT* end) {
    const size_t length = static_cast<size_t>(end - begin);
    const size_t hash = nameHash(begin, end, m_end);
    if (2 * (m_nameCount + 1) > m_names.size()) {
        std::vector<NameSlot> grown(std::max<size_t>(64, 2 * m_names.size()));
        for (const NameSlot& slot : m_names) {
            if (!slot.name)
                continue;
            size_t i = slot.hash & (grown.size() - 1);
            while (grown[i].name)
                i = (i + 1) & (grown.size() - 1);
            grown[i] = slot;
        }
        m_names.swap(grown);
    }
    size_t i = hash & (m_names.size() - 1);
    for (; m_names[i].name; i = (i + 1) & (m_names.size() - 1)) {
        const NameSlot& slot = m_names[i];
        if (slot.hash != hash || slot.length != length)
            continue;
        if (sameSourceName(slot.begin, begin, length, m_end))
            return *slot.name;
    }
    const vell::VLString& name = m_arena.keepName(toUtf16(begin, end));
    m_names[i] = {begin, length, hash, &name};
    ++m_nameCount;
    return name;
}

template <class CharT>
void XmlParser<CharT>::takeRawText() {
    if (m_rawTextEnd) {
        m_text.clear();
        appendDecoded(m_text, m_textStart, m_rawTextEnd);
        m_rawTextEnd = nullptr;
    }
}

template <class CharT>
bool XmlParser<CharT>::pendingTextIsSpace() {
    if (m_rawTextEnd && allSpace(m_textStart, m_rawTextEnd))
        return true;
    // A reference may stand for a blank ("&#32;"): decide on the decoded text.
    takeRawText();
    return allSpace(m_text.data(), m_text.data() + m_text.size());
}

template <class CharT>
void XmlParser<CharT>::takeAttributes(XmlNode& node) {
    if (m_attributes.empty())
        return;
    XmlAttr** block = m_arena.allocateArray<XmlAttr*>(m_attributes.size());
    std::copy(m_attributes.begin(), m_attributes.end(), block);
    node.m_attributes.adopt(block, m_attributes.size());
    m_attributes.clear();
}

template <class CharT>
int XmlParser<CharT>::lineOf(const CharT* at) const {
    at = std::clamp(at, m_begin, m_end);
    return 1 + static_cast<int>(std::count(m_begin, at, CharT('\n')));
}

template <class CharT>
bool XmlParser<CharT>::fail(vl_status status, const CharT* at, std::string message) {
    at = std::clamp(at, m_begin, m_end);
    const CharT* lineStart = at;
    while (lineStart > m_begin && lineStart[-1] != '\n')
        --lineStart;
    int column = 1;
    for (const CharT* p = lineStart; p < at; ++p) {
        // A UTF-8 continuation byte or a UTF-16 low surrogate does not start a new character.
        if constexpr (sizeof(CharT) == 1) {
            if ((static_cast<unsigned char>(*p) & 0xC0) == 0x80)
                continue;
        } else {
            if (*p >= 0xDC00 && *p <= 0xDFFF)
                continue;
        }
        ++column;
    }
    m_error->status = status;
    m_error->line = lineOf(at);
    m_error->column = column;
    m_error->message = std::move(message);
    return false;
}

template <class CharT>
std::string XmlParser<CharT>::text(const CharT* begin, const CharT* end) const {
    const vell::VLString units = convertText(begin, end, end, false);
    std::string result;
    appendUtf8(result, std::u16string_view(units.utf16()).substr(0, kMaxNameInMessage));
    return result;
}

template <class CharT>
std::string XmlParser<CharT>::nameOf(const XmlNode& node) const {
    std::string result;
    appendUtf8(result, std::u16string_view(node.name().utf16()).substr(0, kMaxNameInMessage));
    return result;
}

template class XmlParser<char16_t>;
template class XmlParser<char>;

} // namespace xml::internal
