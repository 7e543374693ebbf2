// VLTextFile (decoding by byte-order mark, atomic writes) and VLStdioFile (in-place appends).
#include "vlfile.h"

#include "internal/vlstring_utf8.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vell {
namespace {

// Windows-1252 characters 0x80-0x9F; the rest of the code set equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// As strict as the UTF-8 decoder: overlong forms, surrogates and values past U+10FFFF are
// invalid, so a Windows-1252 file that merely looks like them ("í", no-break space, "€" is
// ED A0 80) is read as Windows-1252 instead of losing those characters to U+FFFD.
bool isValidUtf8(const uint8_t* bytes, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        uint8_t lead = bytes[i];
        size_t extra;
        uint8_t low = 0x80, high = 0xBF; // the second byte's range
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        }
        else
            return false;
        if (extra > size - i - 1)
            return false;
        if (extra > 0 && (bytes[i + 1] < low || bytes[i + 1] > high))
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// One line of a file without byte-order mark: UTF-8 when valid, else Windows-1252.
void appendLine(std::u16string& text, const uint8_t* line, size_t size)
{
    if (isValidUtf8(line, size))
    {
        internal::utf8AppendTo(text, reinterpret_cast<const char*>(line), size);
        return;
    }
    for (size_t i = 0; i < size; ++i)
        text += line[i] >= 0x80 && line[i] < 0xA0 ? kCp1252High[line[i] - 0x80]
                                                  : static_cast<char16_t>(line[i]);
}

// Text without byte-order mark, decided line by line: a file of UTF-8 text with one line
// pasted from an older program keeps its UTF-8 characters, and each older line is read whole
// as Windows-1252. (A line feed is never part of a UTF-8 sequence, so a valid file decodes
// line by line exactly as it does whole.)
void appendUnmarked(std::u16string& text, const uint8_t* data, size_t size)
{
    size_t start = 0;
    while (start < size)
    {
        const void* feed = std::memchr(data + start, '\n', size - start);
        // The line end goes with its line; it is the same in both encodings.
        size_t end = feed ? static_cast<size_t>(static_cast<const uint8_t*>(feed) - data) + 1 : size;
        appendLine(text, data + start, end - start);
        start = end;
    }
}

enum class Mark { Utf8, Utf16Little, Utf16Big, None };

Mark markOf(const uint8_t* data, size_t size)
{
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return Mark::Utf8;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return Mark::Utf16Little;
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        return Mark::Utf16Big;
    return Mark::None;
}

std::u16string decode(const uint8_t* data, size_t size)
{
    const Mark mark = markOf(data, size);
    if (mark == Mark::Utf8)
        return VLString::fromUtf8(reinterpret_cast<const char*>(data + 3), size - 3).utf16();
    if (mark == Mark::Utf16Little || mark == Mark::Utf16Big)
    {
        bool little = mark == Mark::Utf16Little;
        std::u16string text;
        text.reserve((size - 2) / 2);
        for (size_t i = 2; i + 1 < size; i += 2)
            text += static_cast<char16_t>(little ? data[i] | (data[i + 1] << 8)
                                                 : (data[i] << 8) | data[i + 1]);
        return text; // an odd last byte is a truncated file: dropped
    }
    if (isValidUtf8(data, size))
        return VLString::fromUtf8(reinterpret_cast<const char*>(data), size).utf16();
    std::u16string text;
    text.reserve(size);
    appendUnmarked(text, data, size);
    return text;
}

} // namespace

// ---- VLTextFile -------------------------------------------------------------------------

VLTextFile::~VLTextFile()
{
    if (m_open)
        close();
}

void VLTextFile::startOver(const VLString& path, int mode)
{
    m_path = path;
    m_mode = mode;
    m_status = VL_STATUS_SUCCESS;
    m_markWritten = false;
    m_text.clear();
    m_length = 0;
    m_position = 0;
}

vl_status VLTextFile::open(const VLString& path, int mode)
{
    if (m_open)
        return vl_status_setLastError(VL_STATUS_ALREADY_OPEN);
    startOver(path, mode);
    std::string target = path.toUtf8();
    if (target.empty())
        return vl_status_setLastError(static_cast<vl_status>(ENOENT));

    if ((mode & (ModeWrite | ModeAppend)) == 0)
    {
        std::vector<uint8_t> bytes;
        vl_status status = VLFile::readAll(path, bytes);
        if (status != VL_STATUS_SUCCESS)
            return status;
        m_text = decode(bytes.data(), bytes.size());
        m_length = m_text.size();
        m_open = true;
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    }
    if (mode & ModeAppend)
    {
        // Without waiting (a pipe with no reader would block open), and only into a regular file.
        m_fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno == ENXIO) // a pipe without a reader
            return vl_status_setLastError(VL_STATUS_NOT_A_FILE);
        if (m_fd < 0)
            return vl_status_setLastError(vl_status_getFileErrorStatusForCode(errno));
        struct stat info {};
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))
        {
            ::close(m_fd);
            m_fd = -1;
            return vl_status_setLastError(VL_STATUS_NOT_A_FILE);
        }
        ::fcntl(m_fd, F_SETFL, O_APPEND);
        m_markWritten = info.st_size > 0; // mark only in a new file
        m_open = true;
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    }
    // Write: a temporary file beside the target, renamed into place by close().
    vl_status status = m_atomic.begin(path);
    if (status != VL_STATUS_SUCCESS)
        return status;
    m_open = true;
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

vl_status VLTextFile::openNew(const VLString& pathInFolder, int mode)
{
    if (m_open)
        return vl_status_setLastError(VL_STATUS_ALREADY_OPEN);
    if ((mode & ModeWrite) == 0 || (mode & ModeAppend) != 0)
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT);
    startOver(pathInFolder, mode);
    const vl_status status = m_atomic.beginNew(pathInFolder);
    if (status != VL_STATUS_SUCCESS)
        return vl_status_setLastError(status);
    m_open = true;
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

vl_status VLTextFile::closeAsNew(const std::function<VLString(int attempt)>& nameFor, VLString& chosenPath,
                                 int maxAttempts)
{
    if (!m_open || !m_atomic.isOpen())
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    m_open = false;
    m_text.clear();
    m_length = 0;
    vl_status status = m_status;
    // A failure before (m_status) is kept, and nothing is published.
    if (status == VL_STATUS_SUCCESS)
        status = m_atomic.commitAsNew(nameFor, chosenPath, maxAttempts);
    else
        m_atomic.discard();
    if (status == VL_STATUS_SUCCESS)
        m_path = chosenPath;
    m_status = status;
    return vl_status_setLastError(status);
}

bool VLTextFile::fail(vl_status status)
{
    if (m_status == VL_STATUS_SUCCESS)
        m_status = status;
    vl_status_setLastError(status);
    return false;
}

bool VLTextFile::writeBytes(const std::string& bytes)
{
    if (!m_open || (m_fd < 0 && !m_atomic.isOpen()))
        return fail(VL_STATUS_INVALID_HANDLE);
    if (m_status != VL_STATUS_SUCCESS)
        return false;
    if (m_atomic.isOpen())
        return m_atomic.write(bytes) || fail(m_atomic.status());
    const char* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0)
    {
        ssize_t written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(vl_status_getFileErrorStatusForCode(written < 0 ? errno : ENOSPC));
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool VLTextFile::write(const VLString& text)
{
    if (m_mode & EncodingUtf16)
    {
        std::string bytes;
        if (!m_markWritten)
        {
            bytes += "\xFF\xFE";
            m_markWritten = true;
        }
        for (char16_t c : text.utf16())
        {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return writeBytes(bytes);
    }
    return writeBytes(text.toUtf8());
}

bool VLTextFile::writeLine(const VLString& text, const char* lineEnd)
{
    return write(text + VLString(lineEnd ? lineEnd : "\n"));
}

bool VLTextFile::printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VLString text = VLString::vformat(format, args);
    va_end(args);
    return write(text);
}

bool VLTextFile::readLine(VLString& line, bool keepLineEnds)
{
    if (!m_open || m_position >= m_text.size())
        return false;
    size_t end = m_position;
    while (end < m_text.size() && m_text[end] != u'\n' && m_text[end] != u'\r')
        ++end;
    size_t next = end;
    if (next < m_text.size())
        next += (m_text[next] == u'\r' && next + 1 < m_text.size() && m_text[next + 1] == u'\n') ? 2 : 1;
    line = VLString(m_text.substr(m_position, (keepLineEnds ? next : end) - m_position));
    m_position = next;
    return true;
}

VLString VLTextFile::readAll()
{
    if (!m_open || m_position >= m_text.size())
        return VLString();
    if (m_position == 0)
    {
        // The whole text: handed over rather than copied (a large file is read this way).
        VLString all(std::move(m_text));
        m_text.clear();
        m_position = 0;
        return all;
    }
    VLString rest(m_text.substr(m_position));
    m_position = m_text.size();
    return rest;
}

vl_status VLTextFile::readInPieces(const VLString& path, const std::function<void(std::u16string_view)>& piece)
{
    int fd = -1;
    int64_t sizeBytes = 0;
    vl_status status = VLAtomicFile::openRegularFileForReading(path, fd, &sizeBytes);
    if (status != VL_STATUS_SUCCESS)
        return vl_status_setLastError(status);
    if (static_cast<uint64_t>(sizeBytes) > VLFile::kDefaultMaxReadBytes)
    {
        ::close(fd);
        return vl_status_setLastError(VL_STATUS_TOO_LARGE);
    }
    std::string pending; // bytes read and not yet decoded: the start of an unfinished line
    std::u16string text; // one piece, its room kept for the next
    bool marked = false; // the mark was looked for
    Mark mark = Mark::None;
    size_t total = 0;
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || total + static_cast<size_t>(got) > VLFile::kDefaultMaxReadBytes) // grew while reading
        {
            status = got < 0 ? vl_status_getFileErrorStatusForCode(errno) : VL_STATUS_TOO_LARGE;
            ::close(fd);
            return vl_status_setLastError(status);
        }
        total += static_cast<size_t>(got);
        pending.append(buffer, static_cast<size_t>(got));
        const bool atEnd = got == 0;
        if (!marked && (pending.size() >= 3 || atEnd))
        {
            marked = true;
            mark = markOf(reinterpret_cast<const uint8_t*>(pending.data()), pending.size());
            if (mark == Mark::Utf8)
                pending.erase(0, 3);
        }
        // UTF-16 files are decoded whole at the end (a line feed byte says nothing there).
        const bool whole = mark == Mark::Utf16Little || mark == Mark::Utf16Big;
        size_t cut = 0;
        if (atEnd)
            cut = pending.size();
        else if (marked && !whole)
            cut = pending.rfind('\n') + 1; // 0 when no line ended yet
        if (cut > 0)
        {
            text.clear();
            const auto* bytes = reinterpret_cast<const uint8_t*>(pending.data());
            if (whole)
                text = decode(bytes, cut);
            else if (mark == Mark::Utf8)
                internal::utf8AppendTo(text, pending.data(), cut);
            else
                appendUnmarked(text, bytes, cut);
            pending.erase(0, cut);
            if (!text.empty())
                piece(text);
        }
        if (atEnd)
            break;
    }
    ::close(fd);
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

vl_status VLTextFile::close()
{
    if (!m_open)
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    m_open = false;
    m_text.clear();
    m_length = 0;
    m_text.shrink_to_fit();
    vl_status status = m_status;
    if (m_atomic.isOpen())
    {
        // A failure before close (m_status) is kept; the target then stays as it was.
        if (status == VL_STATUS_SUCCESS)
            status = m_atomic.commit();
        else
            m_atomic.discard();
    }
    else if (m_fd >= 0)
    {
        if (::close(m_fd) != 0 && status == VL_STATUS_SUCCESS)
            status = vl_status_getFileErrorStatusForCode(errno);
        m_fd = -1;
    }
    else
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    m_status = status;
    return vl_status_setLastError(status);
}

void VLTextFile::discard()
{
    if (m_atomic.isOpen())
        fail(VL_STATUS_CLOSED);
    close();
}

// ---- VLStdioFile ------------------------------------------------------------------------

VLStdioFile::~VLStdioFile() { close(); }

vl_status VLStdioFile::open(const VLString& path, const char* mode)
{
    if (m_file)
        return vl_status_setLastError(VL_STATUS_ALREADY_OPEN);
    std::string fullMode = std::string(mode ? mode : "a") + "e";
    if (fullMode[0] == 'r' && fullMode.find('+') == std::string::npos)
    {
        // Reading waits for no pipe and reads regular files only, as every loader does.
        int fd = -1;
        vl_status status = VLAtomicFile::openRegularFileForReading(path, fd);
        if (status != VL_STATUS_SUCCESS)
            return status;
        m_file = ::fdopen(fd, "r");
        if (!m_file)
        {
            status = static_cast<vl_status>(errno);
            ::close(fd);
            return vl_status_setLastError(status);
        }
        return vl_status_setLastError(VL_STATUS_SUCCESS);
    }
    m_file = std::fopen(path.toUtf8().c_str(), fullMode.c_str());
    if (!m_file)
        return vl_status_setLastError(vl_status_getFileErrorStatusForCode(errno));
    return vl_status_setLastError(VL_STATUS_SUCCESS);
}

vl_status VLStdioFile::close()
{
    if (!m_file)
        return VL_STATUS_SUCCESS;
    int result = std::fclose(m_file);
    m_file = nullptr;
    return vl_status_setLastError(result == 0 ? VL_STATUS_SUCCESS : static_cast<vl_status>(errno));
}

bool VLStdioFile::write(const VLString& text)
{
    if (!m_file)
        return false;
    std::string bytes = text.toUtf8();
    return std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
}

bool VLStdioFile::writeLine(const VLString& text) { return write(text + VLString("\n")); }

bool VLStdioFile::printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool ok = vprintf(format, args);
    va_end(args);
    return ok;
}

bool VLStdioFile::vprintf(const char* format, va_list args)
{
    return m_file && std::vfprintf(m_file, format, args) >= 0;
}

vl_status VLStdioFile::flush()
{
    if (!m_file)
        return vl_status_setLastError(VL_STATUS_INVALID_HANDLE);
    return vl_status_setLastError(std::fflush(m_file) == 0 ? VL_STATUS_SUCCESS
                                                           : static_cast<vl_status>(errno));
}

int64_t VLStdioFile::size() const
{
    if (!m_file)
        return -1;
    struct stat info {};
    return ::fstat(::fileno(m_file), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

} // namespace vell
