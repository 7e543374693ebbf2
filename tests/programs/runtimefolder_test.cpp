// The programs that keep one instance per desktop, started for real with a runtime folder in
// which no lock can be made (read-only, or missing): each must start on its own and say once
// why its hand-over is off, rather than end as if another instance had refused its files.
#include "startedprogram.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <ostream>
#include <string>

namespace {

using programs_testing::StartedProgram;

// Status of a child whose read-only folder could not be set up (the case is then skipped).
constexpr int kNoReadOnlyFolder = 97;

struct Case {
    const char* program;
    QStringList arguments;
    bool readOnly; // else missing
};

void PrintTo(const Case& item, std::ostream* out)
{
    *out << item.program;
}

class UnusableRuntimeFolder : public ::testing::TestWithParam<Case> {};

TEST_P(UnusableRuntimeFolder, TheProgramStartsOnItsOwnAndSaysWhyOnce)
{
    const Case& item = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A missing one lies in a missing folder: the toolkit makes a missing runtime folder itself
    // when it can, and then the lock can be made too.
    const QString runtime = folder.filePath(item.readOnly ? QStringLiteral("run") : QStringLiteral("gone/run"));
    std::function<void()> childSetUp;
    if (item.readOnly) {
        ASSERT_TRUE(programs_testing::makeFolder(runtime, QFile::ReadOwner | QFile::ExeOwner));
        // Permissions do not stop the superuser: there the folder becomes a read-only file
        // system in a mount namespace of the program's own.
        if (::geteuid() == 0) {
            const QByteArray path = QFile::encodeName(runtime);
            childSetUp = [path] {
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                    || ::mount("tmpfs", path.constData(), "tmpfs", MS_RDONLY, "mode=0700") != 0)
                    ::_exit(kNoReadOnlyFolder);
            };
        }
    }
    StartedProgram program;
    ASSERT_TRUE(program.start(QString::fromLatin1(item.program), item.arguments,
                              {{QStringLiteral("XDG_RUNTIME_DIR"), runtime}}, folder.filePath(QStringLiteral("errors.txt")),
                              childSetUp));
    const QString reason = QStringLiteral("single-instance lock");
    const bool said = program.waitForError(reason);
    if (!program.running() && program.exitCode() == kNoReadOnlyFolder)
        GTEST_SKIP() << "this machine lets no test mount a file system";
    EXPECT_TRUE(said);
    ASSERT_TRUE(program.running()) << item.program << " did not start\n" << program.errors().toStdString();
    EXPECT_EQ(program.stop(), 0) << program.errors().toStdString();
    const QString text = program.errors();
    EXPECT_EQ(text.count(reason), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(runtime)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("did not take"))) << text.toStdString();
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.program) + (info.param.readOnly ? "_ReadOnly" : "_Missing");
}

INSTANTIATE_TEST_SUITE_P(SingleInstancePrograms, UnusableRuntimeFolder,
                         ::testing::Values(Case{"Lyricglass", {}, true}, Case{"Lyricglass", {}, false},
                                           Case{"Cuecaller", {QStringLiteral("--no-advertise")}, true},
                                           Case{"Cuecaller", {QStringLiteral("--no-advertise")}, false},
                                           Case{"Presenter", {}, true}, Case{"Presenter", {}, false}),
                         caseName);

} // namespace
