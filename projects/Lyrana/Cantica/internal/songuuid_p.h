// Random (version 4) UUID text for songs that are given a new identity.
#ifndef CANTICA_INTERNAL_SONGUUID_P_H
#define CANTICA_INTERNAL_SONGUUID_P_H

#include <vellrt/vlstring.h>

namespace cantica {

// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lower-case hexadecimal, from the system's
// random source. Any thread.
vell::VLString newRandomUuidText();

} // namespace cantica

#endif
