// Work that two programs, or two computers sharing a song folder, could both write, started for
// real. A second Presenter of the user, on any display, hands its start to the first and ends
// (both would write one auto-saved playlist). A new song that an editor has open in the
// database's "New Songs" folder is not taken in by another computer that opens the database: that
// computer has another host name and does not see the editor among its processes (a process in a
// host and process namespace of its own, with its own /proc), and it reads the editor's lock
// beside the song instead. Once the editor has ended, it takes the song in.
#include "startedprogram.h"

#include <Cantica/songdatabase.h>
#include <Cantica/songeditlock.h>

#include <gtest/gtest.h>
#include <testmain/waituntil.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using programs_testing::kDeadline;
using programs_testing::StartedProgram;

class SharedWork : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("SUITE_TEST_HOME");
        // Short: the hand-over socket's path is made under the runtime folder.
        std::string folder = std::string(home ? home : "/tmp") + "/w-XXXXXX";
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        m_root = QString::fromStdString(folder);
        ASSERT_TRUE(programs_testing::makeFolder(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QDir().mkpath(path("tmp")));
        m_variables = {{QStringLiteral("XDG_RUNTIME_DIR"), path("run")},
                       {QStringLiteral("XDG_DOCUMENTS_DIR"), path("docs")},
                       {QStringLiteral("TMPDIR"), path("tmp")}};
    }
    void TearDown() override { QDir(m_root).removeRecursively(); }

    QString path(const char* name) const { return m_root + QLatin1Char('/') + QString::fromLatin1(name); }

    QString m_root;
    QMap<QString, QString> m_variables;
};

// One Presenter per user, whatever its display is called: a second start on the same display
// written another way, or on another display or login of the user, hands its start to the first
// and ends, so that the first one's playlist is the only one saved.
TEST_F(SharedWork, ASecondPresenterOfTheUserOnAnyDisplayHandsItsStartToTheFirstAndEnds)
{
    const auto onDisplay = [&](const char* display, const char* session) {
        QMap<QString, QString> variables = m_variables;
        variables.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        variables.insert(QStringLiteral("XDG_SESSION_ID"), QString::fromLatin1(session));
        variables.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
        return variables;
    };
    StartedProgram first;
    ASSERT_TRUE(first.start(QStringLiteral("Presenter"), {}, onDisplay(":0.0", ""), path("errors-1.txt")));
    // The first holds the instance once its hand-over socket is there.
    ASSERT_TRUE(suite_testing::waitUntil(
        [&] {
            return !first.running() ||
                   !QDir(path("run")).entryList({QStringLiteral("vl-handover-*.sock")}, QDir::System).isEmpty();
        },
        kDeadline));
    ASSERT_TRUE(first.running()) << first.errors().toStdString();

    const struct {
        const char* display;
        const char* session;
    } seconds[] = {{":0.0", ""}, {":0", ""}, {":1", "2"}};
    for (const auto& start : seconds) {
        SCOPED_TRACE(start.display);
        StartedProgram second;
        ASSERT_TRUE(second.start(QStringLiteral("Presenter"), {}, onDisplay(start.display, start.session),
                                 path("errors-2.txt")));
        EXPECT_EQ(second.end(), "exit 0") << second.errors().toStdString();
        EXPECT_TRUE(second.errors().contains(QStringLiteral("a Presenter already runs for this user")))
            << second.errors().toStdString();
    }
    EXPECT_TRUE(first.running()) << first.errors().toStdString();
    EXPECT_EQ(first.stop(), 0) << first.errors().toStdString();
}

// How the song database's open on "another computer" left the new song.
enum Opened { kDraftKept = 10, kDraftTakenIn = 11, kNoNamespaces = 77 };

/* Opens the song database in a process of its own on "another computer": a host name of its
 * own, and a process namespace with its own /proc, where no process of this computer is seen.
 * Answers how the draft was left, or kNoNamespaces when namespaces cannot be made here. */
int openOnAnotherComputer(const QString& databaseDir, const QString& draft)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::unshare(CLONE_NEWUTS | CLONE_NEWPID | CLONE_NEWNS) != 0)
            ::_exit(kNoNamespaces);
        const pid_t inner = ::fork();
        if (inner == 0) {
            static const char kHost[] = "another-computer";
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0 ||
                ::sethostname(kHost, sizeof kHost - 1) != 0)
                ::_exit(kNoNamespaces);
            {
                cantica::SongDatabase database;
                database.open(vell::VLString(databaseDir.toStdString()));
            }
            ::_exit(QFileInfo::exists(draft) ? kDraftKept : kDraftTakenIn);
        }
        int status = 0;
        if (inner < 0 || ::waitpid(inner, &status, 0) != inner || !WIFEXITED(status))
            ::_exit(1);
        ::_exit(WEXITSTATUS(status));
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(SharedWork, ANewSongOpenInTheEditorIsNotTakenInByAnotherComputer)
{
    const QString database = path("docs/Lyrana/Song Database");
    ASSERT_TRUE(QDir().mkpath(database + QStringLiteral("/New Songs")));
    ASSERT_TRUE(QDir().mkpath(database + QStringLiteral("/Song Files")));
    // A song the editor has saved into its file and still has open, as the Presenter starts it.
    const QString draft = database + QStringLiteral("/New Songs/tmp4711.song");
    QFile file(draft);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<song xmlns=\"orvanta/song\">\n<info><title>Evening Draft</title></info>\n"
               "<block type=\"Verse\" id=\"V1\"><line>words still changing</line></block>\n</song>\n");
    file.close();

    StartedProgram editor;
    ASSERT_TRUE(editor.start(QStringLiteral("Versewright"), {QStringLiteral("--exclusive"), draft}, m_variables,
                             path("errors-editor.txt")));
    const QString lock = QString::fromStdString(cantica::SongEditLock::lockPathOf(vell::VLString(draft.toStdString())).toUtf8());
    ASSERT_TRUE(suite_testing::waitUntil([&] { return !editor.running() || QFileInfo::exists(lock); }, kDeadline));
    ASSERT_TRUE(editor.running()) << editor.errors().toStdString();

    const int whileOpen = openOnAnotherComputer(database, draft);
    if (whileOpen == kNoNamespaces)
        GTEST_SKIP() << "no host and process namespaces can be made here (they need root)";
    EXPECT_EQ(whileOpen, kDraftKept);

    editor.stop();
    EXPECT_FALSE(QFileInfo::exists(lock)) << "the editor gives its lock up as it ends";
    EXPECT_EQ(openOnAnotherComputer(database, draft), kDraftTakenIn);
    EXPECT_TRUE(QFileInfo::exists(database + QStringLiteral("/Song Files/Evening Draft.song")));
}

} // namespace
