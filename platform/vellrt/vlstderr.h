/* Standard error that can neither end nor hold a program. A program that holds the user's work
 * must be free to say what it did with it whatever its standard error is: a terminal, a pipe into
 * `tee` or a logger that ended with the desktop, or a full pipe that nobody reads. Any thread. */
#ifndef VELLRT_VLSTDERR_H
#define VELLRT_VLSTDERR_H

namespace vell {

/* Makes standard error safe for the rest of the process; a second call changes nothing.
 * - SIGPIPE, while it has its default handling, gets a handler that does nothing: a write to a
 *   pipe or socket whose reader has gone fails with EPIPE instead of ending the process. A caught
 *   signal has its default handling again in programs started later (exec), an ignored one would
 *   stay ignored in them.
 * - When descriptor 2 is a pipe (or FIFO) or a terminal, it is replaced by a description of the
 *   process's own, opened anew on the same pipe or terminal with O_NONBLOCK: a write that would
 *   wait fails with EAGAIN, and what it held is dropped. The flag belongs to the open file
 *   description, which the shell, the terminal, `tee` or the parent share with the descriptor the
 *   process inherited (a dup shares it too); the process's own leaves theirs blocking. Programs
 *   started later inherit the new one.
 * A regular file never waits for a reader and stays as it is (a description of its own would
 * write at an offset of its own); a socket (the journal's) cannot be opened anew and stays as it
 * is too. Returns whether descriptor 2 was replaced. */
bool protectStandardError();

} // namespace vell

#endif
