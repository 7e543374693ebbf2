/* The leader's start-up decisions, as pure functions over the command line and the options:
 * which display profile, and which song set is loaded and what is stored. Any thread. */
#ifndef CUECALLER_LEADERSTARTUP_H
#define CUECALLER_LEADERSTARTUP_H

#include <vellrt/vlstring.h>

#include <functional>
#include <vector>

namespace cuecaller {

// The index of the screen profile named name, the first profile when none has that name.
int startupProfileIndex(const vell::VLString& name);

struct StartupSet {
    // Empty: start with an empty set.
    vell::VLString path;
    // Load with remembering (store "SelectedSongSet") and select this song remembering it.
    bool remember = false;
    int selectSong = 0;
};

/* The first argument after the program name that names an existing file is loaded, its first
 * song selected, and both are stored; else the stored set (when it still exists) with the
 * stored song, storing nothing. Arguments are taken whole, so paths with blanks work. */
StartupSet chooseStartupSet(const std::vector<vell::VLString>& arguments, const vell::VLString& storedSet,
                            int storedSong, const std::function<bool(const vell::VLString&)>& isFile);

} // namespace cuecaller

#endif
