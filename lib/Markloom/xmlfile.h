// An XML document: loads a file, a byte buffer or a text into a tree of elements, and saves
// the tree. A document belongs to one thread at a time.
#ifndef MARKLOOM_XMLFILE_H
#define MARKLOOM_XMLFILE_H

#include <Markloom/xmlnode.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace xml {

namespace internal {
class XmlArena;
}

// The document is itself an element with an empty name whose children are the top-level
// elements of the file (white space around them is layout and is not kept). Every load
// begins by clearing the document; a load that fails leaves it empty, never with part of a
// tree, and records where and why it failed (status(), errorLine(), errorColumn(), errorText()).
//
// Accepted input: UTF-8 with or without byte-order mark, UTF-16 LE/BE with byte-order mark,
// and the encoding named in the XML declaration (ISO-8859-1, windows-1252 and whatever else
// iconv knows). Comments, processing instructions and a DOCTYPE are skipped (no entity is
// ever defined, fetched or expanded); CDATA sections become text. See xmlencoding.h for the
// byte rules and internal/xmlparser.cpp for the syntax.
class XmlFile : public XmlNode {
public:
    // Deepest element nesting a document may have.
    static constexpr int kMaxDepth = 256;
    // Largest file or byte buffer that load and loadFromBytes accept.
    static constexpr size_t kMaxFileBytes = size_t(256) << 20;
    // A sensible limit for loadFromString on text from the network (one song or set).
    static constexpr size_t kMaxNetworkChars = size_t(4) << 20;
    // The memory a parsed tree may take: this many bytes per character (UTF-16 unit or byte)
    // of its text, and at least kMinTreeBytes. A real document needs a third of it (a bible
    // in full OSIS markup a half); only text made of nothing but tiny elements needs more,
    // and is refused with VL_STATUS_TOO_LARGE, so that a peer cannot make a parse take many
    // times the memory of what it sent.
    static constexpr size_t kMaxTreeBytesPerChar = 16;
    static constexpr size_t kMinTreeBytes = size_t(1) << 20;

    // An empty document; with a non-empty path the file is loaded at once (see status()).
    explicit XmlFile(const vell::VLString& path = {});
    // Copies take the root name only: the copy is an empty document.
    XmlFile(const XmlFile& other);
    XmlFile& operator=(const XmlFile& other);
    ~XmlFile() override;

    // Deletes the whole tree. The status of the last operation stays.
    void clear() override;

    // Reads and parses a file; it must begin with the XML declaration (after a byte-order
    // mark). 0; VL_STATUS_NOT_FOUND when the file or a folder of its path is missing;
    // VL_STATUS_ACCESS_DENIED when the system refuses to open it; VL_STATUS_NOT_A_FILE for a
    // folder, pipe or device (never waiting on a pipe); another errno when reading fails;
    // VL_STATUS_TOO_LARGE above kMaxFileBytes, kMaxDepth or kMaxTreeBytesPerChar; VL_STATUS_PARSE_ERROR for
    // malformed text; VL_STATUS_NOT_SUPPORTED for an encoding the system does not know.
    vl_status load(const vell::VLString& path);
    // Parses text. When it does not begin with "<?xml" it is VL_STATUS_PARSE_ERROR if
    // `required`, else it is parsed from its first character. No size limit: use the
    // overload for text that comes from outside.
    vl_status loadFromString(const vell::VLString& text, bool required);
    // As above; text longer than maxChars UTF-16 units is VL_STATUS_TOO_LARGE, unparsed.
    vl_status loadFromString(const vell::VLString& text, bool required, size_t maxChars);
    // Parses the bytes of a document (a file's content received over the network, say), with
    // the encoding rules of load. More than maxBytes is VL_STATUS_TOO_LARGE, unparsed.
    vl_status loadFromBytes(std::string_view bytes, bool required, size_t maxBytes = kMaxFileBytes);

    // Writes the document as UTF-8 (XmlWriter) through vell::VLAtomicFile: a temporary file
    // renamed over `path`, following a symbolic link. 0; VL_STATUS_NOT_FOUND when the folder
    // is missing; VL_STATUS_ACCESS_DENIED, VL_STATUS_READ_ONLY_FILE_SYSTEM,
    // VL_STATUS_FILE_READ_ONLY (the file is marked read-only) or VL_STATUS_NOT_A_FILE when it
    // may not be replaced; the system error number when writing fails. After a failure the old
    // file is unchanged.
    vl_status save(const vell::VLString& path);

    // What a load accepts beyond well-formed XML; nothing by default. Meant for reading other
    // programs' files: the suite's own forms are never repaired.
    enum ParseOption : unsigned {
        // Elements left open at the end of the text are closed there, as if their closing
        // tags followed (a file that stops before its last closing tags). A text that ends
        // inside a tag, comment or section, or that has any other fault, is still an error.
        CloseOpenElementsAtEnd = 1u << 0,
    };
    // Options (ParseOption bits) for the loads that follow.
    void setParseOptions(unsigned options) noexcept { m_parseOptions = options; }
    unsigned parseOptions() const noexcept { return m_parseOptions; }
    // Whether the last load succeeded only through a repair the options allowed, so that the
    // caller can log it.
    bool wasRepaired() const noexcept { return m_repaired; }

    // The status of the last load or save (0 after success).
    vl_status status() const noexcept { return m_status; }
    // Where the last load failed: line and column from 1 (0 when it did not fail in the text).
    int errorLine() const noexcept { return m_errorLine; }
    int errorColumn() const noexcept { return m_errorColumn; }
    // Why the last load or save failed, in English; empty after success.
    const vell::VLString& errorText() const noexcept { return m_errorText; }

private:
    template <class CharT>
    vl_status parseText(const CharT* begin, const CharT* end, bool required);
    vl_status finish(vl_status status, int line, int column, vell::VLString text);
    // Takes the tree down before its memory goes back.
    void dropTree();

    vl_status m_status = VL_STATUS_SUCCESS;
    int m_errorLine = 0;
    int m_errorColumn = 0;
    vell::VLString m_errorText;
    unsigned m_parseOptions = 0;
    bool m_repaired = false;
    // Memory of the parsed tree; objects added in code come from the heap.
    std::unique_ptr<internal::XmlArena> m_arena;
    // XmlObject::documentMemoryChanges() when the last parse ended; m_parsed while its tree
    // is held.
    uint64_t m_changesAtParse = 0;
    bool m_parsed = false;
};

} // namespace xml

#endif
