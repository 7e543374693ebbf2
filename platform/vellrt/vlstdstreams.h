/* Standard output and standard error that can neither end nor hold a program, nor any process
 * started after it by whoever starts it. A program that holds the user's work must be free to
 * say what it did with it, and one that serves others to log what it does, whatever its standard
 * streams are: a terminal (one on hold too), a pipe into `tee` or a logger that ended with the
 * desktop, a full pipe that nobody reads, or a session journal's socket that takes no more. And
 * the processes that libraries start for it (the browser engine's page processes, the toolkit's
 * `xdg-open`, the media framework's and the office suite's helpers) inherit descriptors 1 and 2
 * as they are, and write into them without any care. Any thread. */
#ifndef VELLRT_VLSTDSTREAMS_H
#define VELLRT_VLSTDSTREAMS_H

#include <cstdio>
#include <string>

namespace vell {

/* Makes standard output and standard error safe for the rest of the process and for every
 * process started later; a second call changes nothing. Called first in main, before any thread
 * or child starts.
 * - The signals start as vell::takeSignalsAtStart leaves them, whatever the launcher left: none
 *   blocked, none ignored, and SIGPIPE caught by a handler that does nothing, so that a write to
 *   a pipe or socket whose reader has gone fails with EPIPE instead of ending the process, while
 *   programs started later have its default handling again (exec).
 * - A descriptor (1 or 2) that is a pipe (or FIFO) or a socket, whose writes can wait, is
 *   replaced by the writing end of a pipe of the process's own, which a thread of the process
 *   drains as fast as anything writes into it: what the original takes at once goes there, the
 *   rest is dropped, and once the original's reader has gone everything is. Every process
 *   started later inherits that pipe, which is read as long as this process lives; one that
 *   outlives it gets EPIPE (or SIGPIPE) on its next write. The thread blocks every signal, never
 *   waits on the original, and ends with the process. A process that ends (exit, abort, or a
 *   signal whose default handling ends it at once and that nothing else catches) first waits,
 *   at most a few seconds, until what the pipes hold has been passed on, so that the last lines
 *   before an abnormal end arrive.
 * - The process's own stdio stream (stdout or stderr) writes into the original itself, without
 *   waiting: what the original cannot take at once is dropped, and a write to an original whose
 *   reader has gone fails, so that a program can tell whether its output arrived. What the old
 *   stream held goes first; standard error's stays unbuffered. A stream bound to the old one
 *   (std::cout and std::cerr) writes into the drained pipe. The original's own description is
 *   never changed: a pipe is opened anew with O_NONBLOCK (a description of the process's own),
 *   a socket is sent to with MSG_DONTWAIT.
 * - On a terminal the process's own stdio stream (and std::cout or std::cerr with it) writes
 *   through a description of its own, opened anew with O_NONBLOCK on the same terminal: one on
 *   hold then drops what it cannot take. The descriptor itself stays as it is, so a process
 *   started later sees the terminal, blocking, as from a shell.
 * A regular file never waits for a reader and stays as it is (a description of its own would
 * write at an offset of its own). A message that could be written still is, whole or as much as
 * the original takes. Sanitizer reports go to the original itself, whole. */
void protectStandardStreams();

// The kernel's name of the thread that drains the pipes: it runs until the process ends, and a
// check for threads left at the end of main passes it over.
inline constexpr const char* kStreamDrainThreadName = "stream drain";

/* Writes text to standard output and flushes it: false when not all of it arrived (its reader
 * has gone, or it could not take it), so that a program's "--help" does not end with success
 * when nothing was written. Any thread. */
bool writeStandardOutput(const std::string& text);

} // namespace vell

#endif
