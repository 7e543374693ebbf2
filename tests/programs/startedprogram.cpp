// A program of the suite started for real, signalled and reaped by its pid.
#include "startedprogram.h"

#include <testmain/waituntil.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// Starts a suite program as a child process with its own environment and error file, then follows
// it by pid until it has been reaped. start() must come first; running() is where an end is
// noticed and its status stored, and the waiting calls poll it. The results of end(), exitCode()
// and stop() are read from that stored status. Error text is read back from the file, so it
// remains available after the program has ended.
extern char** environ;

namespace programs_testing {

bool makeFolder(const QString& path, QFile::Permissions permissions)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, permissions);
}

// Ignored signals and the blocked mask both survive exec, so a program whose child set-up calls
// this begins with them.
void launcherSignals()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        ::sigaction(signalNumber, &ignore, nullptr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

// A test that returns early on a failed assertion leaves its program running; it is killed and
// reaped here.
StartedProgram::~StartedProgram()
{
    if (m_pid > 0 && !m_ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool StartedProgram::start(const QString& name, const QStringList& arguments, const QMap<QString, QString>& variables,
                           const QString& errorsFile, const std::function<void()>& childSetUp)
{
    m_errorsFile = errorsFile;
    std::vector<std::string> words{std::string(SUITE_BIN_DIR "/") + name.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    QMap<QString, QString> overrides = variables;
    if (!overrides.contains(QStringLiteral("QT_QPA_PLATFORM")))
        overrides.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // An inherited entry is dropped when its name is overridden, so "DISPLAY=:0" gives way to
        // a DISPLAY in variables. An override with an empty value is still passed, as "NAME=".
        if (!overrides.contains(QString::fromStdString(text.substr(0, text.find('=')))))
            environment.push_back(text);
    }
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        environment.push_back(it.key().toStdString() + "=" + it.value().toStdString());
    // These pointers refer into words and environment, which must not change from here on. Built
    // before the fork, they spare the child any allocation.
    std::vector<char*> argv, envp;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const QByteArray errors = QFile::encodeName(errorsFile);

    if (childSetUp) {
        // Only what is safe between fork and exec in a process with threads: system calls, and
        // the set-up the test wrote for this place.
        m_pid = ::fork();
        if (m_pid == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open("/dev/null", O_WRONLY);
            const int err = ::open(errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
                ::_exit(127);
            // Runs after descriptors 0 to 2 are in place, so a set-up that replaces 1 or 2 has the
            // last word. If exec then fails, start() has still returned true and the program shows
            // as exit 127.
            childSetUp();
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    } else {
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 2, errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = 0;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    // A failed fork leaves -1, which kill() would take as every process it may signal.
    if (m_pid < 0)
        m_pid = 0;
    return m_pid > 0;
}

bool StartedProgram::running()
{
    if (m_pid <= 0 || m_ended)
        return false;
    int status = 0;
    // A child can be reaped only once, so its status is kept; m_ended then stops later signals
    // from reaching a reused pid.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = status;
        m_ended = true;
        return false;
    }
    return true;
}

void StartedProgram::signal(int number) const
{
    if (m_pid > 0 && !m_ended)
        ::kill(m_pid, number);
}

bool StartedProgram::waitForEnd()
{
    return m_pid > 0 && suite_testing::waitUntil([this] { return !running(); }, kDeadline) && m_ended;
}

std::string StartedProgram::end()
{
    if (!waitForEnd())
        return "running";
    return WIFEXITED(m_status) ? "exit " + std::to_string(WEXITSTATUS(m_status))
                               : "signal " + std::to_string(WTERMSIG(m_status));
}

// Waits up to kDeadline; -1 stands for still running, ended by a signal or never started.
int StartedProgram::exitCode()
{
    return waitForEnd() && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

int StartedProgram::stop()
{
    signal(SIGTERM);
    return exitCode();
}

QString StartedProgram::errors() const
{
    QFile file(m_errorsFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool StartedProgram::waitForError(const QString& text)
{
    suite_testing::waitUntil([&] { return errors().contains(text) || !running(); }, kDeadline);
    // Read once more, since the text may have been written just before the program ended.
    return errors().contains(text);
}

} // namespace programs_testing
