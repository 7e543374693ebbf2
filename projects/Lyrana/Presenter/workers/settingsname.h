// Names that come from a peer (a projector's display name) as one settings group level: the
// characters that would change the key's path are escaped, so a name never reaches another
// group, and distinct names stay distinct.
#ifndef PRESENTER_WORKERS_SETTINGSNAME_H
#define PRESENTER_WORKERS_SETTINGSNAME_H

#include <vellrt/vlstring.h>

namespace presenter {

/* "%" followed by two hex digits stands for "%", "/", "\", a control character and each dot of
 * a run of two or more dots; every other character stays. An empty name becomes "%00". Any
 * thread. */
vell::VLString settingsGroupName(const vell::VLString& name);

} // namespace presenter

#endif
