// Leftover folders: only plain folders of this user whose maker has gone are removed; a link
// that bears such a name is not followed.
#include <Projector/workers/leftovers.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using projector::kReceivedImagesPrefix;

namespace {

pid_t deadProcessId()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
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
