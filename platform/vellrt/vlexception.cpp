// The exception family's shared part: capturing the last status and building what().
#include <vellrt/vlexception.h>

#include <cstdio>

namespace vell {

// Records the thread's last status when an exception is made and builds the full message only when
// it is first asked for; file is kept as a pointer and must outlive the exception, as __FILE__
// does.
VLException::VLException(const char* file, int line, std::string text)
    : m_file(file ? file : ""), m_line(line), m_status(vl_status_getLastError()),
      m_text(std::move(text))
{
}

VLException::~VLException() = default;

const char* VLException::what() const noexcept
{
    // Building the text can run out of memory and what() must not throw, so the type name stands
    // in and the next call tries again.
    if (m_what.empty()) {
        try {
            char tail[64];
            std::snprintf(tail, sizeof tail, ":%d: ", m_line);
            char status[32];
            std::snprintf(status, sizeof status, " (status 0x%08X)", static_cast<unsigned>(m_status));
            m_what = std::string(typeName()) + " at " + m_file + tail + m_text + status;
        } catch (...) {
            return typeName();
        }
    }
    return m_what.c_str();
}

void vl_throwIndexOutOfBounds(const char* file, int line, int64_t index, size_t size)
{
    throw VLIndexOutOfBoundsException(file, line,
        "index " + std::to_string(index) + " outside 0.." + std::to_string(size));
}

void vl_throwNoSuchElement(const char* file, int line, const char* what)
{
    throw VLNoSuchElementException(file, line, what ? what : "no such element");
}

} // namespace vell
