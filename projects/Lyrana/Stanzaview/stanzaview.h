/* The song display windows library's module object, theBaseWndApp. Libraries on Linux have no
 * module state of their own to switch to, so it is a plain object whose start and end do
 * nothing. */
#ifndef STANZAVIEW_STANZAVIEW_H
#define STANZAVIEW_STANZAVIEW_H

namespace stanzaview {

class Stanzaview {
public:
    bool InitInstance() { return true; }
    int ExitInstance() { return 0; }
};

extern Stanzaview theBaseWndApp;

} // namespace stanzaview

#endif
