/* Links and files handed to the desktop: what `xdg-open` starts for them (a browser, a mail
 * program, a viewer) is none of the program's. It outlives the program that opened it, and
 * nothing that program leaves behind ends it: not the pipe its standard error may be (whose
 * reader goes with the program), not its terminal, not the signals its launcher blocked or
 * ignored (see vell::spawnDetached). Any thread. */
#ifndef DESKTOP_LINKOPENER_H
#define DESKTOP_LINKOPENER_H

class QUrl;

namespace desktop {

// The program that opens links and files on the desktop, looked up in PATH.
inline constexpr const char* kLinkOpenerProgram = "xdg-open";

/* Hands url (an absolute one, with a scheme) to kLinkOpenerProgram without waiting for it; false
 * when url is not one, or the opener could not start (vl_status_getLastError says why). */
bool openLink(const QUrl& url);

} // namespace desktop

#endif
