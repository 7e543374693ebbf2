// The song library's log ("Cantica"): problems the library meets without a caller to report
// them to, such as a built-in display profile that could not be saved. It writes to standard
// output until the program gives it another handler. Any thread.
#ifndef CANTICA_CANTICALOG_H
#define CANTICA_CANTICALOG_H

#include <vellrt/vllog.h>

namespace cantica {

vell::VLLog& canticaLog();

} // namespace cantica

#endif
