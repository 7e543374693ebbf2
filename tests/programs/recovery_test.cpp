// The programs that keep unsaved work on a stop signal, started for real after an earlier stop
// left recovered copies: a start names each copy (where it lies) and asks about them; a stop
// signal that closes the question is nobody's answer, so the next start names them again
// beside what is new, and the copies stay where the user was told they are. (That an answer
// tells of them once is tested in each program's own tests, where a test can answer.)
#include "startedprogram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ostream>
#include <string>

namespace {

using programs_testing::StartedProgram;

struct Case {
    const char* program;
    QStringList arguments;
    const char* folder; // the recovery folder in "Lyrana" of the documents folder
    const char* first;  // an earlier stop's copy
    const char* second; // a later stop's copy
};

void PrintTo(const Case& item, std::ostream* out)
{
    *out << item.program;
}

class RecoveredWork : public ::testing::TestWithParam<Case> {};

TEST_P(RecoveredWork, ACopyWhoseQuestionAStopClosedIsNamedAgainAndStaysWhereItWas)
{
    const Case& item = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString runtime = root.filePath(QStringLiteral("run"));
    ASSERT_TRUE(programs_testing::makeFolder(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("tmp"))));
    // Documents and the temporary folder of the test's own: no copy of anyone else is found.
    const QMap<QString, QString> variables{{QStringLiteral("XDG_RUNTIME_DIR"), runtime},
                                           {QStringLiteral("XDG_DOCUMENTS_DIR"), root.filePath(QStringLiteral("docs"))},
                                           {QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp"))}};
    const QString folder = root.filePath(QStringLiteral("docs/Lyrana/") + QString::fromLatin1(item.folder));
    const auto keepCopy = [&](const char* name) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
        return path;
    };
    const QString program = QString::fromLatin1(item.program);
    const QString first = keepCopy(item.first);
    {
        StartedProgram started;
        ASSERT_TRUE(started.start(program, item.arguments, variables, root.filePath(QStringLiteral("errors-1.txt"))));
        EXPECT_TRUE(started.waitForError(first)) << started.errors().toStdString();
        // The question over the window is closed by the stop like any other.
        EXPECT_EQ(started.stop(), 0) << started.errors().toStdString();
    }
    const QString second = keepCopy(item.second);
    {
        StartedProgram started;
        ASSERT_TRUE(started.start(program, item.arguments, variables, root.filePath(QStringLiteral("errors-2.txt"))));
        EXPECT_TRUE(started.waitForError(second)) << started.errors().toStdString();
        EXPECT_TRUE(started.errors().contains(first)) << started.errors().toStdString();
        EXPECT_EQ(started.stop(), 0) << started.errors().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.program;
}

INSTANTIATE_TEST_SUITE_P(
    StopSignalCopies, RecoveredWork,
    ::testing::Values(Case{"Versewright", {}, "Versewright/Recovered", "Morning 2026-01-02 030405-0.song",
                           "Evening 2026-01-03 030405-0.song"},
                      Case{"Cuecaller", {QStringLiteral("--no-advertise")}, "Cuecaller",
                           "Recovered 2026-01-02 030405.songbundle", "Recovered 2026-01-03 030405.songbundle"}),
    caseName);

} // namespace
