// What a link opens (through a stand-in for the desktop's opener, first in PATH) outlives the
// program that opened it, whose standard error was a pipe its drain empties and whose reader goes
// with it, as a desktop session's logger goes with the session's program.
#include <desktop/linkopener.h>

#include <vellrt/vlstdstreams.h>

#include <gtest/gtest.h>
#include <testmain/waituntil.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST(LinkOpener, WhatALinkOpensOutlivesTheProgramThatOpenedItAndItsStandardError)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString opener = folder.filePath(QStringLiteral("xdg-open"));
    {
        // Waits until the program that opened the link has ended, then writes to its standard
        // streams and tells what it was handed.
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "dir='" + QFile::encodeName(folder.path()) + "'\n"
                     "echo $$ > \"$dir/pid\"\n"
                     "i=0\n"
                     "while [ ! -e \"$dir/go\" ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done\n"
                     "echo 'the opened page writes to its standard error' >&2\n"
                     "echo 'and to its standard output'\n"
                     "echo \"$1\" > \"$dir/opened\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (QFile::encodeName(folder.path()).toStdString() + ":" + oldPath).c_str(), 1);

    int errors[2];
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t program = ::fork();
    if (program == 0) {
        if (::dup2(errors[1], STDOUT_FILENO) != STDOUT_FILENO || ::dup2(errors[1], STDERR_FILENO) != STDERR_FILENO)
            ::_exit(10);
        vell::protectStandardStreams();
        const bool opened = desktop::openLink(QUrl(QStringLiteral("https://example.org/Songs?key=G#verse")));
        ::_exit(opened ? 0 : 11);
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    ::close(errors[1]);
    ASSERT_GT(program, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    // The program and its standard error's reader have gone.
    ::close(errors[0]);
    ASSERT_TRUE(suite_testing::waitUntil([&] { return !readFile(folder.filePath(QStringLiteral("pid"))).empty(); },
                                         std::chrono::seconds(60)));
    QFile go(folder.filePath(QStringLiteral("go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    EXPECT_TRUE(suite_testing::waitUntil(
        [&] { return readFile(folder.filePath(QStringLiteral("opened"))) == "https://example.org/Songs?key=G#verse\n"; },
        std::chrono::seconds(60)))
        << readFile(folder.filePath(QStringLiteral("opened")));
}

TEST(LinkOpener, OnlyAnAbsoluteUrlIsHandedOver)
{
    EXPECT_FALSE(desktop::openLink(QUrl()));
    EXPECT_FALSE(desktop::openLink(QUrl(QStringLiteral("-n/Songs"))));
    EXPECT_FALSE(desktop::openLink(QUrl(QStringLiteral("Songs/Morning.html"))));
}

} // namespace
