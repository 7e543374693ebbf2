/* Standard output and standard error that can neither end nor hold a program. A program that
 * holds the user's work must be free to say what it did with it, and one that serves others to
 * log what it does, whatever its standard streams are: a terminal (one on hold too), a pipe into
 * `tee` or a logger that ended with the desktop, a full pipe that nobody reads, or a session
 * journal's socket that takes no more. Any thread. */
#ifndef VELLRT_VLSTDSTREAMS_H
#define VELLRT_VLSTDSTREAMS_H

namespace vell {

/* Makes standard output and standard error safe for the rest of the process; a second call
 * changes nothing. Called once per program, where it sets up its stop signals.
 * - SIGPIPE, while it has its default handling, gets a handler that does nothing: a write to a
 *   pipe or socket whose reader has gone fails with EPIPE instead of ending the process. A caught
 *   signal has its default handling again in programs started later (exec), an ignored one would
 *   stay ignored in them.
 * - A descriptor (1 or 2) that is a pipe (or FIFO) or a terminal is replaced by a description of
 *   the process's own, opened anew on the same pipe or terminal with O_NONBLOCK: a write that
 *   would wait fails with EAGAIN, and what it held is dropped. The flag belongs to the open file
 *   description, which the shell, the terminal, `tee` or the parent share with the descriptor the
 *   process inherited (a dup shares it too); the process's own leaves theirs blocking. Programs
 *   started later inherit the new one.
 * - A socket (a session journal's) cannot be opened anew, and O_NONBLOCK on it would change it
 *   for everyone who shares it. Its stdio stream (stdout or stderr, through which the program and
 *   the toolkit's messages write) is replaced by one that sends with MSG_DONTWAIT: what the
 *   socket cannot take at once is dropped. What the old stream held goes first. Standard error's
 *   stays unbuffered. A write to the descriptor itself, or through a stream bound to the old one
 *   (std::cout and std::cerr), still waits.
 * A regular file never waits for a reader and stays as it is (a description of its own would
 * write at an offset of its own). A message that could be written still is, whole or as much as
 * the stream takes. */
void protectStandardStreams();

} // namespace vell

#endif
