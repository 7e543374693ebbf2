// Leftover folders: only plain folders of this user whose maker has gone are removed; a link
// that bears such a name is not followed; work still running in one is ended first.
#include <Projector/workers/guardedgroup.h>
#include <Projector/workers/leftovers.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using projector::kReceivedImagesPrefix;
using projector::kSlideWorkPrefix;

namespace {

pid_t deadProcessId()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Whether a process names text on its command line (an ended one names nothing).
bool processMentions(const QString& text)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (entry.toInt() > 0 && file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            return true;
    }
    return false;
}

} // namespace

TEST(LeftoversTest, OnlyPlainFoldersWhoseMakerHasGoneAreRemoved)
{
    QTemporaryDir parent;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(parent.isValid() && elsewhere.isValid());
    const QString dead = QString::number(deadProcessId());
    const QString prefix = QString::fromLatin1(kReceivedImagesPrefix);
    const auto at = [&](const QString& name) { return parent.filePath(prefix + name); };

    ASSERT_TRUE(QDir().mkpath(at(dead + QStringLiteral("-gone01/inner"))));
    ASSERT_TRUE(QDir().mkpath(at(QString::number(::getpid()) + QStringLiteral("-mine01"))));
    ASSERT_TRUE(QDir().mkpath(at(dead + QStringLiteral("x-odd001"))));
    QFile plainFile(at(dead + QStringLiteral("-file01")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // A link named like a dead maker's folder, to a folder that is someone else's business.
    QFile kept(elsewhere.filePath(QStringLiteral("keep.png")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(QFile::link(elsewhere.path(), at(dead + QStringLiteral("-link01"))));

    EXPECT_EQ(projector::sweepLeftoverFolders(parent.path().toStdString(), kReceivedImagesPrefix), 1);
    EXPECT_FALSE(QFileInfo::exists(at(dead + QStringLiteral("-gone01"))));
    EXPECT_TRUE(QFileInfo::exists(at(QString::number(::getpid()) + QStringLiteral("-mine01"))));
    EXPECT_TRUE(QFileInfo::exists(at(dead + QStringLiteral("x-odd001"))));
    EXPECT_TRUE(QFileInfo::exists(at(dead + QStringLiteral("-file01"))));
    EXPECT_TRUE(QFileInfo(at(dead + QStringLiteral("-link01"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("keep.png"))));
    // An absent parent is no error.
    EXPECT_EQ(projector::sweepLeftoverFolders(parent.filePath(QStringLiteral("none")).toStdString(), kReceivedImagesPrefix), 0);
}

TEST(LeftoversTest, WorkStillRunningInADeadMakersFolderIsEndedBeforeTheFolderGoes)
{
    // As a conversion whose guard was killed with its Projector: a process group working in
    // the folder (its TMPDIR inside), with a helper that keeps writing the profile there and
    // does not have the variable itself.
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString work = parent.filePath(QString::fromLatin1(kSlideWorkPrefix) + QString::number(deadProcessId())
                                         + QStringLiteral("-aB3dE5"));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/tmp")));
    const QString profile = work + QStringLiteral("/profile/user/registrymodifications.xcu");
    projector::GuardedGroup conversion;
    ASSERT_TRUE(conversion.start(
        "/bin/sh",
        {"-c",
         "env -u TMPDIR sh -c 'while :; do mkdir -p \"$1/profile/user\"; echo x > \"$1/profile/user/registrymodifications.xcu\";"
         " sleep 0.02; done' writer \"$1\" & exec sh -c 'while :; do sleep 0.1; done' converter \"$1\"",
         "converter", work.toStdString()},
        {"PATH=" + std::string(std::getenv("PATH")), "TMPDIR=" + work.toStdString() + "/tmp"}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!QFileInfo::exists(profile) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(QFileInfo::exists(profile));

    EXPECT_EQ(projector::sweepLeftoverFolders(parent.path().toStdString(), kSlideWorkPrefix), 1);
    EXPECT_FALSE(processMentions(work)) << "a process of the dead maker's work still runs";
    EXPECT_FALSE(QFileInfo::exists(work));
    // The group's guard went with it.
    pollfd ended{conversion.endedFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 30000), 1);
    EXPECT_EQ(conversion.collect(), std::optional<int>(128 + SIGKILL));
}
