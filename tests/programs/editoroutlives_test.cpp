// The song editor that the Presenter starts holds the user's song, so it outlives the Presenter.
// Both programs run for real on an X server of the test's own and are driven as an operator
// drives them: Create Song in Database (or Edit Song in Database) from the Songs view's menu, a
// line typed into Versewright, then the Presenter ended by a stop signal, or by its window's
// close, whose question is answered No first (nothing changes) and then Yes. The editor runs
// on, saves, and the song reaches the database: an edited song in its own file, a new one at the
// next open of the database. This process is the subreaper of what it starts, so the editor
// that the Presenter leaves behind becomes its child, to be waited for by its pid.
#include "startedprogram.h"

#include "projectorprocess.h"
#include "xserver.h"

#include <Cantica/cantica.h>
#include <Cantica/song.h>
#include <Cantica/songconfig.h>
#include <Cantica/songdatabase.h>
#include <Cantica/songdbtextentry.h>
#include <Cantica/songline.h>
#include <Cantica/songsection.h>
#include <desktop/exitsignals.h>

#include <gtest/gtest.h>
#include <testmain/waituntil.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using programs_testing::kDeadline;
using programs_testing::StartedProgram;
using projectortest::XArea;
using projectortest::XServer;

constexpr std::chrono::seconds kCommandLimit{60};
const char* const kTyped = "Sung after the Presenter";

enum class Work { newSong, editedSong };
enum class End { stopSignal, windowClose };

struct Case {
    const char* name;
    Work work;
    End end;
};

void PrintTo(const Case& item, std::ostream* out)
{
    *out << item.name;
}

bool installed(const char* program)
{
    return ::access(program, X_OK) == 0;
}

bool xdotool(const QStringList& arguments)
{
    std::vector<std::string> words{"xdotool"};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    return presentertest::runQuietly(words, kCommandLimit);
}

// The ids of the shown windows of the process, as xdotool lists them.
QStringList windowIds(pid_t pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                  QString::number(pid), QStringLiteral("--name"), QStringLiteral(".*")});
    if (!search.waitForFinished(int(std::chrono::milliseconds(kCommandLimit).count())))
        return {};
    return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Whether a text of the database lists the typed line.
bool listsTypedLine(const cantica::SongDatabase& database)
{
    for (const cantica::SongDBTextEntry* text : database.textEntries()) {
        if (text->text().toUtf8() == kTyped)
            return true;
    }
    return false;
}

class EditorOutlivesPresenter : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite()
    {
        // The Presenter asks a discovery service on loopback, where none listens.
        cantica::SongConfig config(vell::VLString(SUITE_BIN_DIR), cantica::theBaseApp);
        config.setRegistryString(vell::VLString("options"), vell::VLString("DiscoveryHost"), vell::VLString("127.0.0.1"));
        config.setRegistryInteger(vell::VLString("options"), vell::VLString("DiscoveryPort"),
                                  presentertest::freeLoopbackPort());
    }

    void SetUp() override
    {
        if (!installed("/usr/bin/Xvfb") || !installed("/usr/bin/xdotool"))
            GTEST_SKIP() << "no X server (Xvfb) or no xdotool";
        ASSERT_TRUE(m_root.isValid());
        const QString runtime = m_root.filePath(QStringLiteral("run"));
        ASSERT_TRUE(programs_testing::makeFolder(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QDir().mkpath(m_root.filePath(QStringLiteral("tmp"))));
        m_variables = {{QStringLiteral("XDG_RUNTIME_DIR"), runtime},
                       {QStringLiteral("XDG_DOCUMENTS_DIR"), m_root.filePath(QStringLiteral("docs"))},
                       {QStringLiteral("TMPDIR"), m_root.filePath(QStringLiteral("tmp"))},
                       {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}};
        m_database = m_root.filePath(QStringLiteral("docs/Lyrana/Song Database"));
        ASSERT_TRUE(QDir().mkpath(m_database + QStringLiteral("/Song Files")));
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void TearDown() override
    {
        if (m_editor > 0) {
            ::kill(m_editor, SIGKILL);
            ::waitpid(m_editor, nullptr, 0);
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    QString songFile() const { return m_database + QStringLiteral("/Song Files/Grace.song"); }

    vell::VLString path(const QString& text) const { return vell::VLString(QFile::encodeName(text).toStdString()); }

    // Starts the Presenter, opens the Songs view's menu and starts the editor from it, and types
    // a line into the editor's window.
    void startEditorFromThePresenter(StartedProgram& presenter)
    {
        const Case& item = GetParam();
        ASSERT_TRUE(presenter.start(QStringLiteral("Presenter"), {}, m_variables,
                                    m_root.filePath(QStringLiteral("presenter-errors.txt"))));
        const pid_t pid = presenter.pid();
        ASSERT_TRUE(suite_testing::waitUntil(
            [&] { return !m_server.shownWindowsOf(pid).empty() || !presenter.running(); }, kDeadline));
        ASSERT_TRUE(presenter.running()) << presenter.errors().toStdString();
        const XArea window = m_server.shownWindowsOf(pid).front();

        // The Songs view is the selection column's first (at least 200 pixels wide): its first row
        // holds the one song of the database, whose menu has seven lines, and the space below the
        // rows is the list's own, whose menu has two (Create is on both). A list not painted yet
        // has no rows to be clicked: its menu is closed and the click made again. The item is
        // chosen by its underlined letter.
        const bool edit = item.work == Work::editedSong;
        const int y = edit ? kFirstRowY : window.height / 2;
        const auto menuOpened = [&] {
            EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(window.x + 60),
                                 QString::number(window.y + y), QStringLiteral("click"), QStringLiteral("3")}));
            std::vector<XArea> shown;
            suite_testing::waitUntil([&] { return (shown = m_server.shownWindowsOf(pid)).size() > 1; }, kCommandLimit);
            if (shown.size() > 1 && (!edit || shown.back().height > kTwoLineMenuHeight))
                return true;
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            return false;
        };
        ASSERT_TRUE(suite_testing::waitUntil(menuOpened, kDeadline, std::chrono::seconds(1)));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QLatin1String(edit ? "e" : "c")}));
        ASSERT_TRUE(suite_testing::waitUntil(
            [&] { return !presentertest::childrenNamed(pid, "Versewright").empty() || !presenter.running(); },
            kDeadline));
        ASSERT_TRUE(presenter.running()) << presenter.errors().toStdString();
        m_editor = presentertest::childrenNamed(pid, "Versewright").front();
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(m_editor));
        ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
        const QByteArray song = QFile::encodeName(item.work == Work::editedSong ? songFile()
                                                                                 : m_database + QStringLiteral("/New Songs/"));
        ASSERT_TRUE(commandLine.readAll().contains(song)) << "the editor was started on another file";

        // No window manager runs: the test gives the editor's window the keyboard, types, and
        // waits for the title to mark the change.
        const QStringList search{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--pid"), QString::number(m_editor)};
        ASSERT_TRUE(suite_testing::waitUntil(
            [&] { return xdotool(search + QStringList{QStringLiteral("--name"), QStringLiteral("Versewright")}); },
            kDeadline));
        ASSERT_TRUE(xdotool(search + QStringList{QStringLiteral("--name"), QStringLiteral("Versewright"),
                                                 QStringLiteral("windowfocus"), QStringLiteral("--sync")}));
        // An edited song gets a line after its last; a new one's first line is typed.
        if (item.work == Work::editedSong) {
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                                 QStringLiteral("ctrl+End"), QStringLiteral("Return")}));
        }
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"),
                             QString::fromLatin1(kTyped)}));
        EXPECT_TRUE(suite_testing::waitUntil(
            [&] { return xdotool(search + QStringList{QStringLiteral("--name"), QStringLiteral("\\*")}); }, kDeadline));
    }

    // Ends the Presenter as the case says; it ends with status 0.
    void endThePresenter(StartedProgram& presenter)
    {
        const pid_t pid = presenter.pid();
        if (GetParam().end == End::stopSignal) {
            presenter.signal(SIGTERM);
            EXPECT_EQ(presenter.end(), "exit 0") << presenter.errors().toStdString();
            return;
        }
        // The close asks over the window: No leaves the Presenter as it was, Yes closes it.
        for (const char* answer : {"alt+n", "alt+y"}) {
            const QStringList before = windowIds(pid);
            ASSERT_GE(m_server.closeWindowsOf(pid), 1);
            QString question;
            ASSERT_TRUE(suite_testing::waitUntil(
                [&] {
                    for (const QString& id : windowIds(pid)) {
                        if (!before.contains(id))
                            question = id;
                    }
                    return !question.isEmpty() || !presenter.running();
                },
                kDeadline));
            ASSERT_TRUE(presenter.running()) << "closed without a question\n" << presenter.errors().toStdString();
            ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question,
                                 QStringLiteral("key"), QString::fromLatin1(answer)}));
            if (std::string(answer) == "alt+n") {
                ASSERT_TRUE(suite_testing::waitUntil([&] { return !windowIds(pid).contains(question); }, kDeadline));
                EXPECT_TRUE(presenter.running());
                EXPECT_EQ(windowIds(pid), before);
            }
        }
        EXPECT_EQ(presenter.end(), "exit 0") << presenter.errors().toStdString();
    }

    QTemporaryDir m_root;
    QMap<QString, QString> m_variables;
    QString m_database;
    XServer m_server;
    pid_t m_editor = 0;

    // The middle of the first row: below the pane's header, its buttons and the filter bar.
    static constexpr int kFirstRowY = 90;
    // More than a menu of two lines is high, less than one of seven.
    static constexpr int kTwoLineMenuHeight = 90;
};

TEST_P(EditorOutlivesPresenter, TheSongTypedInTheEditorReachesTheDatabase)
{
    const Case& item = GetParam();
    if (item.work == Work::editedSong) {
        cantica::Song song;
        song.info().setTitle(vell::VLString("Amazing Grace"));
        auto verse = std::make_unique<cantica::SongSection>(1);
        auto line = std::make_unique<cantica::SongLine>();
        line->setText(vell::VLString("Amazing grace how sweet"));
        verse->addLine(std::move(line));
        song.addSection(std::move(verse));
        song.generateSectionIDs();
        ASSERT_EQ(song.saveToFile(path(songFile()), 1), VL_STATUS_SUCCESS);
    }
    ASSERT_TRUE(m_server.start());
    const projectortest::XClientScope client(m_server);
    StartedProgram presenter;
    ASSERT_NO_FATAL_FAILURE(startEditorFromThePresenter(presenter));
    ASSERT_NO_FATAL_FAILURE(endThePresenter(presenter));

    // The editor runs on: its window takes the save and File > Exit, and it ends as having saved.
    ASSERT_EQ(::waitpid(m_editor, nullptr, WNOHANG), 0) << "the editor ended with the Presenter";
    ASSERT_TRUE(xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--pid"), QString::number(m_editor), QStringLiteral("--name"),
                         QStringLiteral("Versewright"), QStringLiteral("windowfocus"), QStringLiteral("--sync")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"), QStringLiteral("ctrl+s"),
                         QStringLiteral("alt+f"), QStringLiteral("x")}));
    int status = 0;
    ASSERT_TRUE(presentertest::waitForChildExit(m_editor, kDeadline, &status));
    m_editor = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Neither program left a loop open at its end or a sanitizer's report (the editor writes to
    // the Presenter's standard error).
    const std::string errors = presenter.errors().toStdString();
    EXPECT_EQ(errors.find(desktop::kNestedLoopLeftLine), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;

    // The song reaches the database: an edited song in its file, a new one (whose first line is
    // listed) at the next open.
    cantica::SongDatabase database;
    ASSERT_EQ(database.open(path(m_database)), VL_STATUS_SUCCESS);
    EXPECT_EQ(database.fileCount(), 1);
    EXPECT_TRUE(QDir(m_database + QStringLiteral("/New Songs")).isEmpty(QDir::Files));
    if (item.work == Work::newSong) {
        EXPECT_TRUE(listsTypedLine(database));
    } else {
        QFile file(songFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains(kTyped));
    }
    database.close();
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(SongEditor, EditorOutlivesPresenter,
                         ::testing::Values(Case{"NewSongStopSignal", Work::newSong, End::stopSignal},
                                           Case{"NewSongWindowClose", Work::newSong, End::windowClose},
                                           Case{"EditedSongStopSignal", Work::editedSong, End::stopSignal},
                                           Case{"EditedSongWindowClose", Work::editedSong, End::windowClose}),
                         caseName);

} // namespace
