/* The signal state a program of the suite starts from, whatever its launcher left: a session
 * manager, a desktop's launcher, `nohup` or a service manager may start it with signals ignored
 * (SIGINT, SIGTERM, SIGHUP, SIGPIPE) or blocked (SIGTERM, SIGCHLD). Both are inherited across
 * exec and by every thread started later, so a program that installed its stop handlers would
 * still never see SIGTERM, and the processes its libraries start (the browser engine's page
 * processes, the toolkit's `xdg-open`, session-bus helpers) would ignore or block them too. Any
 * thread. */
#ifndef VELLRT_VLSIGNALS_H
#define VELLRT_VLSIGNALS_H

namespace vell {

/* Empties the calling thread's signal mask and gives every signal that is ignored its default
 * handling back; a handler already installed stays. SIGPIPE then gets a handler that does nothing
 * instead of being ignored: a write to a pipe or socket whose reader has gone fails with EPIPE
 * instead of ending the process, and, unlike an ignored signal, a caught one has its default
 * handling again in every program started later (exec resets it). Called first in main, before
 * any thread starts, so that every thread inherits the empty mask (vell::protectStandardStreams
 * calls it); a later call does the same again. */
void takeSignalsAtStart();

} // namespace vell

#endif
