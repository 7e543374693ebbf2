/* The standard streams a child process of the suite gets, so that nothing the parent's own
 * streams are (a full pipe or socket that nobody reads, a terminal that went) can hold or end
 * it. Standard input is /dev/null. Standard output and standard error are either /dev/null or
 * one pipe whose other end a reader thread of this process empties as fast as the child writes:
 * each line goes to this process's standard error as "name: line", through the stream that
 * vell::protectStandardStreams made safe, so a line the parent's standard error cannot take at
 * once is dropped and neither the reader nor the child ever waits for it.
 *
 * The reader thread starts with the first pipe and ends with endChildOutputForwarding (a
 * program's end calls it): the children still running then get EPIPE on their next write, which
 * the suite's programs take as a failed write (their SIGPIPE is caught from the start of main).
 * A child that outlives its parent and does not protect its own streams gets ChildOutput::nothing.
 * Any thread. */
#ifndef VELLRT_VLCHILDSTREAMS_H
#define VELLRT_VLCHILDSTREAMS_H

#include <string>

namespace vell {

enum class ChildOutput {
    log,     // lines to this process's standard error, after the child's name
    nothing, // /dev/null
};

// The three descriptors a child is to get as 0, 1 and 2, close-on-exec here (a child started
// meanwhile by another thread inherits none of them). The parent's copies close with the object,
// once the child has its own.
class ChildStreams {
public:
    // name: what the forwarded lines start with (the program's file name).
    ChildStreams(ChildOutput output, const std::string& name);
    ~ChildStreams();
    ChildStreams(const ChildStreams&) = delete;
    ChildStreams& operator=(const ChildStreams&) = delete;

    // False when a descriptor could not be made (errno says why).
    bool valid() const noexcept { return m_fds[0] >= 0 && m_fds[1] >= 0 && m_fds[2] >= 0; }
    // The descriptor for the child's standard stream 0, 1 or 2.
    int fd(int stream) const noexcept { return m_fds[stream]; }

private:
    int m_fds[3] = {-1, -1, -1};
};

/* Ends the reader thread for the rest of the process: what it holds of an unfinished line goes
 * out, the pipes' reading ends close, and later children's output goes to nothing. Waits for the
 * thread. Main thread, at a program's end. */
void endChildOutputForwarding();

} // namespace vell

#endif
