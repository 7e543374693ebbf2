/* The keyboard's lock states for the status bar: read from the X server's keyboard extension
 * on the xcb platform, all off elsewhere (Qt offers no portable way to read them). */
#ifndef VERSEWRIGHT_APP_LOCKINDICATORS_H
#define VERSEWRIGHT_APP_LOCKINDICATORS_H

namespace versewright {

struct LockState {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

LockState readLockState();

} // namespace versewright

#endif
