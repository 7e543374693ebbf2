// The viewer's command line: quoted paths with blanks, several paths, a path with blanks that
// was not quoted, relative paths and paths that name no file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <Lyricglass/commandline.h>

namespace {

using lyricglass::songFilesOf;
using lyricglass::tokenizeCommandLine;

// Checks how the viewer turns its arguments into song files, from splitting a line into tokens,
// through choosing the files that exist, to the built program's answer to --help. The first two
// tests run tables of cases through tokenizeCommandLine and songFilesOf and name the failing case;
// the last starts the real executable.
TEST(CommandLine, TokensKeepQuotedPartsWhole)
{
    const struct {
        const char* line;
        QStringList tokens;
    } cases[] = {
        {"a b\tc\nd", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {"\"/x/My Song.song\" two", {QStringLiteral("/x/My Song.song"), QStringLiteral("two")}},
        {"  spaced   out  ", {QStringLiteral("spaced"), QStringLiteral("out")}},
        {"\"\"", {QString()}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokenizeCommandLine(QString::fromUtf8(c.line)), c.tokens) << c.line;
}

TEST(CommandLine, SongFilesAreTheExistingFilesAsAbsolutePaths)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString blanks = folder.filePath(QStringLiteral("My Song.song"));
    const QString plain = folder.filePath(QStringLiteral("plain.song"));
    // The files must really exist, even if empty, because songFilesOf drops paths that name no
    // file.
    for (const QString& path : {blanks, plain}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("sub"))));
    // A subfolder serves as working directory, so "../plain.song" is found only if it is resolved
    // against the argument and not against the directory of the test process.
    const QString cwd = folder.filePath(QStringLiteral("sub"));
    const struct {
        const char* name;
        QStringList arguments;
        QStringList files;
    } cases[] = {
        {"quoted path with blanks as one argument", {blanks}, {blanks}},
        {"quoted inside one argument", {QLatin1Char('"') + blanks + QStringLiteral("\" ") + plain}, {blanks, plain}},
        {"two paths", {plain, blanks}, {plain, blanks}},
        {"unquoted whole line", blanks.split(QLatin1Char(' ')), {blanks}},
        {"relative", {QStringLiteral("../plain.song")}, {plain}},
        {"relative, not normalised", {QStringLiteral("./../sub/../plain.song")}, {plain}},
        {"missing", {folder.filePath(QStringLiteral("gone.song")), plain}, {plain}},
        {"a folder is no file", {cwd}, {}},
        {"nothing", {}, {}},
    };
    // In the unquoted case the path is split at its blank, into a part ending in "My" and
    // "Song.song", and has to come back as one file.
    for (const auto& c : cases)
        EXPECT_EQ(songFilesOf(c.arguments, cwd), c.files) << c.name;
}

} // namespace

namespace {

TEST(CommandLine, TheProgramAnswersHelp)
{
    QProcess program;
    program.start(QStringLiteral(SUITE_BIN_DIR "/Lyricglass"), {QStringLiteral("--help")});
    // Also false when the program could not be started; the test stops here, since the exit code
    // would then mean nothing.
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().startsWith("Usage: Lyricglass"));
}

} // namespace
