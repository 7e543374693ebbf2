/* A pipe or socket that a program gets as its standard output or standard error, the other end
 * held by the test, which reads nothing: the program writes into it while it has room, until the
 * test makes it as a case wants (its reader gone, or full). The test's own writes into it never
 * change the program's description. Main thread. */
#ifndef TESTS_PROGRAMS_STANDARDSTREAM_H
#define TESTS_PROGRAMS_STANDARDSTREAM_H

#include <functional>

namespace programs_testing {

enum class StreamState {
    readerGone, // a pipe into a terminal, `tee` or a logger that ended with the desktop
    fullPipe,   // a pipe that nobody reads
    fullSocket, // a socket that nobody reads (a journal that hangs)
};

class StandardStream {
public:
    // target: the program's descriptor it becomes (1 or 2).
    StandardStream(StreamState state, int target);
    ~StandardStream();
    StandardStream(const StandardStream&) = delete;
    StandardStream& operator=(const StandardStream&) = delete;

    bool made() const { return m_ends[1] >= 0; }
    // For StartedProgram::start: the writing end becomes the program's descriptor.
    std::function<void()> childSetUp() const;

    /* Makes it as its state says, before the program starts or while it runs. Filled through
     * non-blocking writes of the test's own, which leave the program's description as it is. */
    bool make();

private:
    StreamState m_state;
    int m_target;
    int m_ends[2] = {-1, -1};
};

} // namespace programs_testing

#endif
