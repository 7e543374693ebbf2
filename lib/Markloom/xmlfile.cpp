// An XML document: reading files and buffers, decoding them, parsing, and saving.
#include "xmlfile.h"

#include "internal/xmlarena.h"
#include "internal/xmlparser.h"
#include "xmlencoding.h"
#include "xmlwriter.h"

#include <vellrt/vlatomicfile.h>
#include <vellrt/vlfile.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace xml {
namespace {

constexpr size_t kKeptTextChars = size_t(256) << 10;

// Missing files and folders are VL_STATUS_NOT_FOUND, as the document has always said; every
// other failure keeps its own status (VL_STATUS_ACCESS_DENIED, VL_STATUS_NOT_A_FILE ...).
vl_status fileStatus(vl_status status) {
    switch (status) {
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: case ELOOP:
        return VL_STATUS_NOT_FOUND;
    default:
        return status;
    }
}

// Reads a whole regular file of at most maxBytes, without blocking on a pipe (see fileStatus
// for the failures), VL_STATUS_TOO_LARGE above the limit.
vl_status readWholeFile(const vell::VLString& path, size_t maxBytes, std::string& bytes) {
    int fd = -1;
    int64_t sizeBytes = 0;
    vl_status status = vell::VLAtomicFile::openRegularFileForReading(path, fd, &sizeBytes);
    if (status != VL_STATUS_SUCCESS)
        return fileStatus(status);
    if (static_cast<uint64_t>(sizeBytes) > maxBytes) {
        status = VL_STATUS_TOO_LARGE;
    } else {
        // The size is a hint only: the file may change while it is read, so read to its end
        // and keep to the limit.
        bytes.resize(static_cast<size_t>(sizeBytes) + 1);
        size_t filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                if (bytes.size() > maxBytes) {
                    status = VL_STATUS_TOO_LARGE;
                    break;
                }
                bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
            }
            const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                status = vl_status_getFileErrorStatusForCode(errno);
                break;
            }
            if (n == 0)
                break;
            filled += static_cast<size_t>(n);
        }
        if (filled > maxBytes)
            status = VL_STATUS_TOO_LARGE;
        bytes.resize(filled);
    }
    close(fd);
    return status;
}

} // namespace

XmlFile::XmlFile(const vell::VLString& path) : m_arena(std::make_unique<internal::XmlArena>()) {
    if (!path.isEmpty())
        load(path);
}

XmlFile::XmlFile(const XmlFile& other)
    : XmlNode(other), m_arena(std::make_unique<internal::XmlArena>()) {}

XmlFile& XmlFile::operator=(const XmlFile& other) {
    XmlNode::operator=(other);
    return *this;
}

XmlFile::~XmlFile() {
    // The tree goes before the memory it lives in.
    dropTree();
}

void XmlFile::clear() {
    dropTree();
    m_arena->release();
}

void XmlFile::dropTree() {
    // A large tree that nobody changed since its parse is not visited object by object: its
    // blocks are given back as a whole, as they hold all it has.
    if (m_parsed && XmlObject::documentMemoryChanges() == m_changesAtParse)
        clearLeavingDocumentMemory();
    else
        XmlNode::clear();
    m_parsed = false;
}

vl_status XmlFile::finish(vl_status status, int line, int column, vell::VLString text) {
    if (status != VL_STATUS_SUCCESS)
        clear();  // a failed load keeps nothing of the tree
    m_status = status;
    m_repaired = false;
    m_errorLine = line;
    m_errorColumn = column;
    m_errorText = std::move(text);
    return status;
}

template <class CharT>
vl_status XmlFile::parseText(const CharT* begin, const CharT* end, bool required) {
    internal::XmlParseError error;
    vl_status status;
    bool repaired;
    {
        // The parser deletes what a failed parse left over, before the memory is released.
        internal::XmlParser<CharT> parser(begin, end, kMaxDepth, *m_arena);
        m_arena->setLimit(std::max(kMinTreeBytes, kMaxTreeBytesPerChar * static_cast<size_t>(end - begin)));
        parser.closeOpenElementsAtEnd((m_parseOptions & CloseOpenElementsAtEnd) != 0);
        status = parser.parse(*this, required, error);
        repaired = parser.closedOpenElements();
    }
    if (status != VL_STATUS_SUCCESS) {
        return finish(status, error.line, error.column,
                      vell::VLString::format("line %d, column %d: %s", error.line, error.column,
                                             error.message.c_str()));
    }
    finish(VL_STATUS_SUCCESS, 0, 0, {});
    m_repaired = repaired;
    m_changesAtParse = XmlObject::documentMemoryChanges();
    m_parsed = true;
    return VL_STATUS_SUCCESS;
}

vl_status XmlFile::load(const vell::VLString& path) {
    clear();
    std::string bytes;
    const vl_status status = readWholeFile(path, kMaxFileBytes, bytes);
    if (status == VL_STATUS_TOO_LARGE)
        return finish(status, 0, 0, "the file is larger than the XML size limit: " + path);
    if (status != VL_STATUS_SUCCESS)
        return finish(status, 0, 0, vell::VLString::format("the file cannot be opened (%s): ",
                                                           vl_status_getText(status)) + path);
    return loadFromBytes(bytes, true, kMaxFileBytes);
}

vl_status XmlFile::loadFromString(const vell::VLString& text, bool required) {
    clear();
    const char16_t* begin = text.data();
    return parseText(begin, begin + text.length(), required);
}

vl_status XmlFile::loadFromString(const vell::VLString& text, bool required, size_t maxChars) {
    clear();
    if (static_cast<size_t>(text.length()) > maxChars)
        return finish(VL_STATUS_TOO_LARGE, 0, 0, "the text is larger than its size limit");
    const char16_t* begin = text.data();
    return parseText(begin, begin + text.length(), required);
}

vl_status XmlFile::loadFromBytes(std::string_view bytes, bool required, size_t maxBytes) {
    clear();
    if (bytes.size() > maxBytes)
        return finish(VL_STATUS_TOO_LARGE, 0, 0, "the document is larger than its size limit");
    const XmlEncodingInfo encoding = detectXmlEncoding(bytes);
    if (encoding.encoding == XmlEncoding::Utf8) {
        // UTF-8 is parsed as it is, each name, value and text going straight into UTF-16.
        const std::string_view body = bytes.substr(encoding.bomBytes);
        return parseText(body.data(), body.data() + body.size(), required);
    }
    // Other encodings are decoded first. The text is kept between loads on a thread (song
    // lists load hundreds of files in a row), but a large one is given back at once.
    thread_local std::u16string text;
    struct Release {
        ~Release() {
            if (text.capacity() > kKeptTextChars)
                std::u16string().swap(text);
        }
    } release;
    text.clear();
    const vl_status status = decodeXmlBytes(bytes, text);
    if (status == VL_STATUS_NOT_SUPPORTED)
        return finish(status, 1, 1, "the document's character encoding is not supported");
    if (status != VL_STATUS_SUCCESS)
        return finish(status, 0, 0, "the document's bytes do not fit its character encoding");
    return parseText(text.data(), text.data() + text.size(), required);
}

vl_status XmlFile::save(const vell::VLString& path) {
    const std::string bytes = toXmlText(*this);
    const vl_status status = fileStatus(vell::VLFile::writeAtomically(path, bytes.data(), bytes.size()));
    if (status == VL_STATUS_SUCCESS)
        return finish(status, 0, 0, {});
    m_status = status;
    m_errorLine = 0;
    m_errorColumn = 0;
    m_errorText = vell::VLString::format("the file cannot be written (%s): ",
                                         vl_status_getText(status)) + path;
    return status;
}

} // namespace xml
