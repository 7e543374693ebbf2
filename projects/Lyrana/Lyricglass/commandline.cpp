// The viewer's command line: splitting, the song files it names, help and the instance name.
#include "commandline.h"

#include <cstdlib>

#include <QDir>
#include <QFileInfo>

#include <Trellis/qtext.h>
#include <Trellis/vellapp.h>

namespace lyricglass {

// Turns the start arguments into absolute paths of existing song files and builds the name that
// tells one running viewer from another. songFilesOf tries the joined line first, then each
// argument, and uses this splitter only for arguments that name no file; both checks go through
// absolutePath, so relative names depend on the working folder passed in.
QStringList tokenizeCommandLine(const QString& line)
{
    QStringList tokens;
    QString token;
    bool quoted = false;
    bool inToken = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // A quote alone starts a token, so "" gives an empty one. An unclosed quote takes in
            // the rest of the line.
            inToken = true;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))) {
            if (inToken)
                tokens.append(token);
            token.clear();
            inToken = false;
        } else {
            token.append(c);
            inToken = true;
        }
    }
    // The last token has no separator after it and is added here.
    if (inToken)
        tokens.append(token);
    return tokens;
}

QString absolutePath(const QString& path, const QString& workingDir)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir(workingDir).filePath(path));
}

namespace {

bool namesFile(const QString& path, const QString& workingDir)
{
    return !path.isEmpty() && QFileInfo(absolutePath(path, workingDir)).isFile();
}

} // namespace

QStringList songFilesOf(const QStringList& arguments, const QString& workingDir)
{
    // "My" and "Song.txt" become "My Song.txt". The join puts in single blanks, so a name with two
    // blanks in a row is not found this way.
    const QString whole = arguments.join(QLatin1Char(' '));
    if (namesFile(whole, workingDir))
        return {absolutePath(whole, workingDir)};
    QStringList files;
    for (const QString& argument : arguments) {
        if (namesFile(argument, workingDir)) {
            files.append(absolutePath(argument, workingDir));
            continue;
        }
        for (const QString& token : tokenizeCommandLine(argument))
            if (namesFile(token, workingDir))
                files.append(absolutePath(token, workingDir));
    }
    return files;
}

bool wantsHelp(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
}

const char* usageText()
{
    return "Usage: Lyricglass [--help] [SONG-FILE...]\n\n"
           "Shows song files, each in its own window: with or without chords, transposed, with a\n"
           "capo, copied as text or printed. Only one Lyricglass runs per user and display: a\n"
           "second start hands its song files to the running one and ends (exit status 0), or\n"
           "says so and ends with status 1 when the running one does not take them.\n";
}

QString instanceName()
{
    const vell::VLString base("Lyricglass-{1d7a4041-fdd3-4580-af94-55dd29c67308}");
    QString name = trellis::toQString(CVellApp::createExclusionName(base, CVellApp::ExclusionDesktop));
    // The desktop scope may be the login session, which can have several displays.
    const char* display = std::getenv("DISPLAY");
    // A variable that is set but empty counts as not set.
    if (!display || !*display)
        display = std::getenv("WAYLAND_DISPLAY");
    // With display ":0", a name already ending in "-:0" stays as it is; any other gets "@:0", so
    // the display is not added twice.
    if (display && *display && !name.endsWith(QLatin1Char('-') + QString::fromLocal8Bit(display)))
        name += QLatin1Char('@') + QString::fromLocal8Bit(display);
    return name;
}

} // namespace lyricglass
