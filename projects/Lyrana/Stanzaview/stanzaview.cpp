// The library's module object.
#include "stanzaview.h"

namespace stanzaview {

Stanzaview theBaseWndApp;

} // namespace stanzaview
