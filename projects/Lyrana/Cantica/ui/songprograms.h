// Starting the song programs (the editor Versewright and the viewer Lyricglass) on a song file:
// the default launcher behind Cantica::editSong and Cantica::viewSong.
#ifndef CANTICA_UI_SONGPROGRAMS_H
#define CANTICA_UI_SONGPROGRAMS_H

#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <functional>

class QObject;

namespace cantica {

// The file names of the song programs beside the running program.
inline constexpr const char* kSongEditorProgram = "Versewright";
inline constexpr const char* kSongViewerProgram = "Lyricglass";

// Starts program with the arguments as given (never through a shell). With wait, returns once
// the program has ended, or once the running program is ending (a stop signal), which leaves
// the program started running on; meanwhile, when a Qt application exists, a local event loop
// runs in which windows repaint and timers fire but user input waits until the program has ended.
// Without wait the program runs on detached (nothing is left to reap). True when it started.
// Window thread.
bool launchSongProgram(const vell::VLString& program, const vell::VLStringArray& arguments, bool wait);

// Starts the song editor on the file ("--exclusive" and the path) without waiting, so the
// window thread goes on (projection keys, timers, other windows). When the editor has ended,
// finished runs on the calling thread with saved true when the file's modification time (or
// existence) changed. The run belongs to context: when context goes first, finished never runs
// and the editor runs on (it holds the user's song; nothing ends it). editor empty: the editor
// beside the running program. False, finished never called, when the editor does not start.
// Window thread.
bool startSongEditor(const vell::VLString& path, QObject* context, std::function<void(bool saved)> finished,
                     const vell::VLString& editor = vell::VLString());
// How many editors that startSongEditor started still run, their contexts still there.
int runningSongEditors();

} // namespace cantica

#endif
