/* Whether the browser engine can start in this process. The engine does not fail softly: run
 * as the superuser with its sandbox on, without its helper program or without OpenGL, it ends
 * the whole process the moment a page is made or first painted. So a web page is refused, with
 * the reason, before the engine is touched, and the Projector keeps its screen. The sandbox is never switched off
 * here: the programs are meant to run as a normal user.
 *
 * Threads: any. */
#ifndef PROJECTOR_WEBENGINEGUARD_H
#define PROJECTOR_WEBENGINEGUARD_H

#include <QString>
#include <QStringList>

namespace projector {

// What decides whether the engine starts.
struct WebEngineFacts {
    // The real or the effective user is the superuser.
    bool superuser = false;
    // QTWEBENGINE_DISABLE_SANDBOX is set, or --no-sandbox is among the engine's flags
    // (QTWEBENGINE_CHROMIUM_FLAGS) or the program's arguments.
    bool sandboxOff = false;
    // The application's shared OpenGL context could be made: the engine draws only with it
    // and crashes the process on its first paint without it (an X server without GLX).
    bool openGl = true;
    // Where the engine will look for its helper program: QTWEBENGINEPROCESS_PATH alone when
    // set, else Qt's program folder and the program's own folder.
    QStringList helperCandidates;
};

// This process's facts.
WebEngineFacts currentWebEngineFacts();
// Why the engine cannot start with these facts, for a log line; empty when it can.
QString webEngineStartProblem(const WebEngineFacts& facts);

} // namespace projector

#endif
