// The programs that hold unsaved work the user has to save (Versewright and Cuecaller; the
// Presenter auto-saves its playlist), started for real. An X server of the test's own that goes
// away under an unsaved change (a logout that ends the display first, or a crash) leaves the
// copy a stop signal would, which the next start names, also where the logging rules switch the
// toolkit's warnings off. At the X server's end or a stop signal, standard error a pipe whose
// reader went with the desktop, or a full pipe or socket that nobody reads, neither ends the
// program nor holds it. A start names each copy that an earlier end kept (where it lies)
// and asks about them; a question that nobody answered (a stop signal closed it, or the window
// manager's close) leaves them to be named again at the next start, beside what is new, and the
// copies stay where the user was told they are. (That an answer tells of them once is tested in
// each program's own tests, where a test can answer.)
#include "standardstream.h"
#include "startedprogram.h"

#include "projectorprocess.h"
#include "xserver.h"

#include <Cantica/song.h>
#include <Cantica/songset.h>

#include <gtest/gtest.h>
#include <testmain/waituntil.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using programs_testing::StartedProgram;
using projectortest::XServer;

constexpr std::chrono::seconds kCommandLimit{60};

struct Case {
    const char* program;
    QStringList arguments;
    const char* folder; // the recovery folder in "Lyrana" of the documents folder
    const char* first;  // an earlier end's copy
    const char* second; // a later end's copy
    // The file the program opens to be changed, how it is written, the keys typed into the main
    // window that change it without saving (one change: the title marks the first, and the
    // display may go before a later one), the names of its copies, and what a copy of the
    // change holds and no longer holds (none: nothing).
    const char* document;
    void (*writeDocument)(const QString& path);
    std::vector<std::string> keys;
    const char* copies;
    const char* kept;
    const char* gone;
};

void PrintTo(const Case& item, std::ostream* out)
{
    *out << item.program;
}

void writeSong(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Morning has broken\n");
}

void writeSongSet(const QString& path)
{
    cantica::SongSet set;
    for (const char* title : {"Morning", "Evening"}) {
        cantica::Song song;
        song.info().setTitle(vell::VLString(title));
        set.add(cantica::SongRef(std::move(song)), cantica::SongOwnership::owned, cantica::SongOrigin::file);
    }
    ASSERT_EQ(set.saveToFile(vell::VLString(QFile::encodeName(path).toStdString()), cantica::OwnSongs::embedded),
              VL_STATUS_SUCCESS);
}

bool xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    return presentertest::runQuietly(arguments, kCommandLimit);
}

class RecoveredWork : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        const QString runtime = m_root.filePath(QStringLiteral("run"));
        ASSERT_TRUE(programs_testing::makeFolder(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QDir().mkpath(m_root.filePath(QStringLiteral("tmp"))));
        // Documents and the temporary folder of the test's own: no copy of anyone else is found.
        m_variables = {{QStringLiteral("XDG_RUNTIME_DIR"), runtime},
                       {QStringLiteral("XDG_DOCUMENTS_DIR"), m_root.filePath(QStringLiteral("docs"))},
                       {QStringLiteral("TMPDIR"), m_root.filePath(QStringLiteral("tmp"))}};
        m_folder = m_root.filePath(QStringLiteral("docs/Lyrana/") + QString::fromLatin1(GetParam().folder));
    }

    static bool installed(const char* program) { return ::access(program, X_OK) == 0; }

    // Starts the program offscreen, or on the X server whose client environment (XClientScope)
    // the test has set; childSetUp as StartedProgram::start.
    bool start(StartedProgram& started, const QStringList& arguments, const char* errors, bool onX = false,
               const std::function<void()>& childSetUp = {})
    {
        const Case& item = GetParam();
        QMap<QString, QString> variables = m_variables;
        if (onX)
            variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return started.start(QString::fromLatin1(item.program), item.arguments + arguments, variables,
                             m_root.filePath(QString::fromLatin1(errors)), childSetUp);
    }

    QString keepCopy(const char* name)
    {
        const QString path = m_folder + QLatin1Char('/') + QString::fromUtf8(name);
        EXPECT_TRUE(QDir().mkpath(m_folder));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
        return path;
    }

    /* A first start (on the test's X server when onX) names an earlier copy and asks about it;
     * closeQuestion leaves the question unanswered, and the program is stopped. A second start,
     * offscreen, names the copy again beside a later one, and both stay. */
    void expectNamedAgainAfter(const std::function<void(StartedProgram&)>& closeQuestion, bool onX)
    {
        const Case& item = GetParam();
        const QString first = keepCopy(item.first);
        {
            StartedProgram started;
            ASSERT_TRUE(start(started, {}, "errors-1.txt", onX));
            EXPECT_TRUE(started.waitForError(first)) << started.errors().toStdString();
            closeQuestion(started);
            EXPECT_EQ(started.stop(), 0) << started.errors().toStdString();
        }
        const QString second = keepCopy(item.second);
        {
            StartedProgram started;
            ASSERT_TRUE(start(started, {}, "errors-2.txt"));
            EXPECT_TRUE(started.waitForError(second)) << started.errors().toStdString();
            EXPECT_TRUE(started.errors().contains(first)) << started.errors().toStdString();
            EXPECT_EQ(started.stop(), 0) << started.errors().toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(first));
        EXPECT_TRUE(QFileInfo::exists(second));
    }

    /* Starts the program on an X server of the test's own on its document, changes it with the
     * keys as a user would, and takes the server away before any stop signal comes. */
    void loseDisplayUnderAChange(StartedProgram& started)
    {
        XServer server;
        ASSERT_TRUE(server.start());
        const projectortest::XClientScope client(server);
        ASSERT_NO_FATAL_FAILURE(changeOnX(started));
        // The server ends as this scope does.
    }

    /* Starts the program on the X server whose client environment the test has set, on its
     * document, and changes it with the keys as a user would. */
    void changeOnX(StartedProgram& started, const std::function<void()>& childSetUp = {})
    {
        const Case& item = GetParam();
        const QString document = m_root.filePath(QString::fromLatin1(item.document));
        ASSERT_NO_FATAL_FAILURE(item.writeDocument(document));
        ASSERT_TRUE(start(started, {document}, "errors-1.txt", true, childSetUp));
        // No window manager runs: the test gives the main window the keyboard, types, and waits
        // for the title to mark the change. A search matches any one of its conditions unless
        // told "--all": a window of the program's would be found whatever its title.
        const std::string pid = std::to_string(started.pid());
        const std::vector<std::string> window{"search", "--all", "--onlyvisible", "--pid", pid, "--name", item.program};
        ASSERT_TRUE(suite_testing::waitUntil([&] { return xdotool(window) || !started.running(); },
                                             programs_testing::kDeadline));
        std::vector<std::string> typing = window;
        typing.insert(typing.end(), {"windowfocus", "--sync", "key", "--delay", "150"});
        typing.insert(typing.end(), item.keys.begin(), item.keys.end());
        ASSERT_TRUE(xdotool(typing)) << started.errors().toStdString();
        EXPECT_TRUE(suite_testing::waitUntil(
            [&] { return xdotool({"search", "--all", "--onlyvisible", "--pid", pid, "--name", "\\*"}) || !started.running(); },
            programs_testing::kDeadline));
        ASSERT_TRUE(started.running()) << started.errors().toStdString();
    }

    /* Loses the display under a change (loseDisplayUnderAChange): the program ends with the
     * toolkit's status 1, having kept the change in one copy it names, and the next start names
     * the copy too. Answers what the first start wrote to standard error. */
    QString expectChangeKeptAcrossLostDisplay()
    {
        StartedProgram started;
        loseDisplayUnderAChange(started);
        if (HasFatalFailure())
            return started.errors();
        EXPECT_EQ(started.end(), "exit 1") << started.errors().toStdString();
        const QString copy = expectOneCopyTheNextStartNames(started.errors());
        EXPECT_TRUE(copy.isEmpty() || started.errors().contains(copy)) << started.errors().toStdString();
        return started.errors();
    }

    /* Once the program has ended: its change is in one copy, which the next start names.
     * Answers the copy (empty when there is not one); errors: what the program wrote. */
    QString expectOneCopyTheNextStartNames(const QString& errors)
    {
        const Case& item = GetParam();
        const QFileInfoList copies = QDir(m_folder).entryInfoList({QString::fromLatin1(item.copies)}, QDir::Files);
        EXPECT_EQ(copies.size(), 1) << errors.toStdString();
        if (copies.size() != 1)
            return QString();
        const QString copy = copies.front().absoluteFilePath();
        QFile file(copy);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains(item.kept)) << text.toStdString();
        if (item.gone) {
            EXPECT_FALSE(text.contains(item.gone)) << text.toStdString();
        }

        StartedProgram next;
        EXPECT_TRUE(start(next, {}, "errors-2.txt"));
        EXPECT_TRUE(next.waitForError(copy)) << next.errors().toStdString();
        EXPECT_EQ(next.stop(), 0) << next.errors().toStdString();
        return copy;
    }

    QTemporaryDir m_root;
    QMap<QString, QString> m_variables;
    QString m_folder;
};

TEST_P(RecoveredWork, ACopyWhoseQuestionAStopClosedIsNamedAgainAndStaysWhereItWas)
{
    // The question over the window is closed by the stop like any other.
    expectNamedAgainAfter([](StartedProgram&) {}, false);
}

TEST_P(RecoveredWork, ACopyWhoseQuestionTheWindowManagerClosedIsNamedAgain)
{
    if (!installed("/usr/bin/Xvfb"))
        GTEST_SKIP() << "no X server (Xvfb)";
    XServer server;
    ASSERT_TRUE(server.start());
    const projectortest::XClientScope client(server);
    expectNamedAgainAfter(
        [&](StartedProgram& started) {
            // The question shows over the main window, which it blocks: the close that the window
            // manager sends to each of the program's windows closes the question alone. (A close
            // that comes while the question is still being shown can go unseen: it is sent again.)
            const auto shown = [&] { return server.shownWindowsOf(started.pid()).size(); };
            ASSERT_TRUE(suite_testing::waitUntil([&] { return shown() == 2 || !started.running(); },
                                                 programs_testing::kDeadline));
            ASSERT_TRUE(started.running()) << started.errors().toStdString();
            EXPECT_TRUE(suite_testing::waitUntil(
                [&] { return shown() < 2 || !started.running() || server.closeWindowsOf(started.pid()) < 0; },
                programs_testing::kDeadline, std::chrono::milliseconds(500)));
        },
        true);
}

TEST_P(RecoveredWork, AnUnsavedChangeOutlivesItsXServerInACopyTheNextStartNames)
{
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool"))
        GTEST_SKIP() << "no X server (Xvfb) or no xdotool";
    expectChangeKeptAcrossLostDisplay();
}

// Two editors with unsaved changes to one song that end at the same moment would name their
// copies alike ("<song> <time>-0"): each copy takes a name no file holds when it is kept, so the
// other editor's copy is never written over. Here the other's copies stand under every name the
// editor's stop could give its copy for minutes.
TEST_P(RecoveredWork, ACopyNeverTakesTheNameOfAnotherEditorsCopy)
{
    if (std::string(GetParam().program) != "Versewright")
        GTEST_SKIP() << "one editor that runs many times on one song";
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool"))
        GTEST_SKIP() << "no X server (Xvfb) or no xdotool";
    XServer server;
    ASSERT_TRUE(server.start());
    const projectortest::XClientScope client(server);
    StartedProgram started;
    ASSERT_NO_FATAL_FAILURE(changeOnX(started));
    ASSERT_TRUE(QDir().mkpath(m_folder));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList others;
    // A copy keeps the form of its song ("Morning.txt").
    for (int second = -5; second < 600; ++second) {
        others << m_folder + QStringLiteral("/Morning ") +
                      now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd HHmmss")) + QStringLiteral("-0.txt");
        QFile file(others.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the other editor's copy");
    }
    started.signal(SIGTERM);
    EXPECT_EQ(started.end(), "exit 0") << started.errors().toStdString();
    for (const QString& other : others) {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_EQ(file.readAll(), QByteArray("the other editor's copy")) << other.toStdString();
    }
    const QFileInfoList copies = QDir(m_folder).entryInfoList({QStringLiteral("Morning *")}, QDir::Files);
    ASSERT_EQ(copies.size(), others.size() + 1) << started.errors().toStdString();
    int kept = 0;
    for (const QFileInfo& copy : copies) {
        QFile file(copy.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        kept += file.readAll().contains("brokenx") ? 1 : 0;
    }
    EXPECT_EQ(kept, 1);
}

// Logging rules that switch the toolkit's warnings off, as a user or a distribution sets them.
struct QuietRules {
    const char* name;
    const char* variable; // QT_LOGGING_RULES
    const char* iniFile;  // QtProject/qtlogging.ini in the configuration folder (none: no file)
};

const QuietRules kQuietRules[] = {
    {"every category off", "*=false", nullptr},
    {"the default category's warnings off", "default.warning=false", nullptr},
    {"every category off in qtlogging.ini", "", "[Rules]\n*=false\n"},
};

TEST_P(RecoveredWork, AnUnsavedChangeOutlivesItsXServerWhateverTheLoggingRulesSay)
{
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool"))
        GTEST_SKIP() << "no X server (Xvfb) or no xdotool";
    int round = 0;
    for (const QuietRules& rules : kQuietRules) {
        SCOPED_TRACE(rules.name);
        const QString config = m_root.filePath(QStringLiteral("config-%1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/QtProject")));
        if (rules.iniFile) {
            QFile ini(config + QStringLiteral("/QtProject/qtlogging.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(rules.iniFile);
        }
        m_variables.insert(QStringLiteral("QT_LOGGING_RULES"), QString::fromLatin1(rules.variable));
        m_variables.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        const QString errors = expectChangeKeptAcrossLostDisplay();
        if (HasFatalFailure())
            return;
        // The rules still hold for what is printed.
        EXPECT_FALSE(errors.contains(QStringLiteral("The X11 connection broke"))) << errors.toStdString();
        // Each round's copy is the one its next start names.
        ASSERT_TRUE(QDir(m_folder).removeRecursively());
    }
}

TEST_P(RecoveredWork, AnUnsavedChangeThatCanBeKeptNowhereWhenItsXServerGoesEndsWithStatus3)
{
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool"))
        GTEST_SKIP() << "no X server (Xvfb) or no xdotool";
    // Files where the recovery folder's parent and the temporary folder should be: no folder
    // can be made in either.
    for (const char* blocked : {"docs/Lyrana", "blocked"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_root.filePath(QString::fromLatin1(blocked))).path()));
        QFile file(m_root.filePath(QString::fromLatin1(blocked)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    m_variables.insert(QStringLiteral("TMPDIR"), m_root.filePath(QStringLiteral("blocked")));
    StartedProgram started;
    ASSERT_NO_FATAL_FAILURE(loseDisplayUnderAChange(started));
    EXPECT_EQ(started.end(), "exit 3") << started.errors().toStdString();
    EXPECT_TRUE(started.errors().contains(QStringLiteral("could be kept neither in"))) << started.errors().toStdString();
}

using programs_testing::StandardStream;
using programs_testing::StreamState;

struct ErrorCase {
    const char* name;
    StreamState state;
    bool displayGoes; // else a stop signal comes while the X server stays
    const char* end;  // how the program ends
};

const ErrorCase kErrorCases[] = {
    {"the X server goes; standard error's reader has gone", StreamState::readerGone, true, "exit 1"},
    {"the X server goes; standard error is a full pipe", StreamState::fullPipe, true, "exit 1"},
    {"the X server goes; standard error is a full socket", StreamState::fullSocket, true, "exit 1"},
    {"a stop signal; standard error's reader has gone", StreamState::readerGone, false, "exit 0"},
    {"a stop signal; standard error is a full pipe", StreamState::fullPipe, false, "exit 0"},
    {"a stop signal; standard error is a full socket", StreamState::fullSocket, false, "exit 0"},
};

TEST_P(RecoveredWork, AnUnsavedChangeIsKeptWhateverStandardErrorIs)
{
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool"))
        GTEST_SKIP() << "no X server (Xvfb) or no xdotool";
    for (const ErrorCase& item : kErrorCases) {
        SCOPED_TRACE(item.name);
        // Outlives the program: a full pipe whose reader went would wake a writer that waits.
        StandardStream errors(item.state, STDERR_FILENO);
        ASSERT_TRUE(errors.made());
        StartedProgram started;
        {
            XServer server;
            ASSERT_TRUE(server.start());
            const projectortest::XClientScope client(server);
            ASSERT_NO_FATAL_FAILURE(changeOnX(started, errors.childSetUp()));
            ASSERT_TRUE(errors.make());
            if (!item.displayGoes) {
                started.signal(SIGTERM);
                EXPECT_EQ(started.end(), item.end);
            }
            // The server ends as this scope does.
        }
        if (item.displayGoes) {
            EXPECT_EQ(started.end(), item.end);
        }
        // Standard error told nobody where the copy is: the next start does.
        expectOneCopyTheNextStartNames(QString());
        ASSERT_TRUE(QDir(m_folder).removeRecursively());
    }
}

// A launcher that ignored and blocked the stop signals keeps none from the editor: a session's
// end (SIGTERM) keeps the unsaved change in a copy that the next start names.
TEST_P(RecoveredWork, AnUnsavedChangeIsKeptAtAStopSignalThatItsLauncherIgnoredAndBlocked)
{
    if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool"))
        GTEST_SKIP() << "no X server (Xvfb) or no xdotool";
    StartedProgram started;
    {
        XServer server;
        ASSERT_TRUE(server.start());
        const projectortest::XClientScope client(server);
        ASSERT_NO_FATAL_FAILURE(changeOnX(started, programs_testing::launcherSignals));
        started.signal(SIGTERM);
        EXPECT_EQ(started.end(), "exit 0") << started.errors().toStdString();
    }
    expectOneCopyTheNextStartNames(started.errors());
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.program;
}

INSTANTIATE_TEST_SUITE_P(
    UnsavedWork, RecoveredWork,
    ::testing::Values(Case{"Versewright", {}, "Versewright/Recovered", "Morning 2026-01-02 030405-0.song",
                           "Evening 2026-01-03 030405-0.song", "Morning.txt", writeSong,
                           {"ctrl+End", "x"}, "Morning *", "brokenx", nullptr},
                      Case{"Cuecaller", {QStringLiteral("--no-advertise")}, "Cuecaller",
                           "Recovered 2026-01-02 030405.songbundle", "Recovered 2026-01-03 030405.songbundle",
                           "Set.songset", writeSongSet, {"Right", "Delete"},
                           "Recovered *.songbundle", "Morning", "Evening"}),
    caseName);

} // namespace
