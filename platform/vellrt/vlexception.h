// The exception family of the core runtime: thrown by value for programming errors (an index
// outside a container, taking past the end of an iterator, a call on a destroyed object).
// Bad input from outside is reported through status codes, never through these.
#ifndef VELLRT_VLEXCEPTION_H
#define VELLRT_VLEXCEPTION_H

#include <Basalt/vl_status.h>

#include <cstdint>
#include <exception>
#include <string>

namespace vell {

// Carries the exception's type name, the source file and line that threw it, the calling
// thread's last status at the moment of the throw and a UTF-8 text. Any thread.
class VLException : public std::exception {
public:
    VLException(const char* file, int line, std::string text);
    ~VLException() override;
    VLException(const VLException&) = default;
    VLException& operator=(const VLException&) = default;
    VLException(VLException&&) noexcept = default;
    VLException& operator=(VLException&&) noexcept = default;

    // "VLException", "VLIndexOutOfBoundsException", ...
    virtual const char* typeName() const noexcept { return "VLException"; }
    const char* file() const noexcept { return m_file; }
    int line() const noexcept { return m_line; }
    // The thread's last status (vl_status_getLastError) when the exception was made.
    vl_status status() const noexcept { return m_status; }
    // The text given by the thrower, UTF-8.
    const std::string& text() const noexcept { return m_text; }
    // "<type> at <file>:<line>: <text> (status 0x........)"; built on first use.
    const char* what() const noexcept override;

private:
    const char* m_file;
    int m_line;
    vl_status m_status;
    std::string m_text;
    mutable std::string m_what;
};

#define VELLRT_DECLARE_EXCEPTION(Name)                                                       \
    class Name : public VLException {                                                        \
    public:                                                                                  \
        Name(const char* file, int line, std::string text)                                   \
            : VLException(file, line, std::move(text)) {}                                    \
        const char* typeName() const noexcept override { return #Name; }                     \
    };

// next() past the end, getFirst() of an empty list, a missing key asked for by force.
VELLRT_DECLARE_EXCEPTION(VLNoSuchElementException)
// An index outside a container.
VELLRT_DECLARE_EXCEPTION(VLIndexOutOfBoundsException)
// An object used in a state that forbids the call (destroyed, still in use, not started).
VELLRT_DECLARE_EXCEPTION(VLIllegalStateException)
// Memory could not be had.
VELLRT_DECLARE_EXCEPTION(VLMemoryException)
// A queue was closed while a thread waited on it.
VELLRT_DECLARE_EXCEPTION(VLQueueException)

#undef VELLRT_DECLARE_EXCEPTION

// Out-of-line throwers keep the container templates small.
[[noreturn]] void vl_throwIndexOutOfBounds(const char* file, int line, int64_t index, size_t size);
[[noreturn]] void vl_throwNoSuchElement(const char* file, int line, const char* what);

} // namespace vell

// Throws an exception of the family with the caller's file and line:
// VL_THROW(VLIllegalStateException, "follower already destroyed");
#define VL_THROW(ExceptionType, text) throw ::vell::ExceptionType(__FILE__, __LINE__, (text))

#endif
