/* One program of the suite started for real, as a desktop session starts it: the test's
 * environment with a few variables replaced, offscreen unless they name another platform,
 * nothing on standard input, its standard error kept in a file the test reads while it runs.
 * The test signals it and reaps it by its own pid; one still running at the end is killed.
 * Main thread. */
#ifndef TESTS_PROGRAMS_STARTEDPROGRAM_H
#define TESTS_PROGRAMS_STARTEDPROGRAM_H

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace programs_testing {

// Generous: sanitized programs start slowly on a loaded 2-core machine.
inline constexpr std::chrono::seconds kDeadline{240};

/* Makes the folder (with its parents) and gives it exactly these permissions: a runtime folder
 * is the owner's alone, as a session makes it. */
bool makeFolder(const QString& path, QFile::Permissions permissions);

/* A childSetUp (StartedProgram::start) that leaves the signals as a launcher may: SIGINT,
 * SIGTERM, SIGHUP and SIGPIPE ignored, SIGTERM and SIGCHLD blocked (both are inherited across
 * exec). System calls only. */
void launcherSignals();

class StartedProgram {
public:
    StartedProgram() = default;
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    /* Starts SUITE_BIN_DIR/name; errorsFile is made anew. childSetUp, when given, runs in the
     * child before the program (which is then started by fork and exec, else by posix_spawn);
     * it may end the child with a status of its own. False when no process could be made. */
    bool start(const QString& name, const QStringList& arguments, const QMap<QString, QString>& variables,
               const QString& errorsFile, const std::function<void()>& childSetUp = {});

    pid_t pid() const noexcept { return m_pid; }
    /* Whether it still runs; the first call that finds it ended reaps it. */
    bool running();
    void signal(int number) const;

    /* Waits for the end: "exit N", "signal N", or "running" when it did not end in time. */
    std::string end();
    /* Waits for the end: its exit code, -1 when a signal ended it or it did not end in time. */
    int exitCode();
    /* Ends it by SIGTERM (when it still runs): exitCode(). */
    int stop();

    /* What it wrote to standard error so far. */
    QString errors() const;
    /* Waits until standard error holds text (true) or the program has ended (false). */
    bool waitForError(const QString& text);

private:
    bool waitForEnd();

    QString m_errorsFile;
    pid_t m_pid = 0;
    bool m_ended = false;
    int m_status = 0; // waitpid's, once ended
};

} // namespace programs_testing

#endif
