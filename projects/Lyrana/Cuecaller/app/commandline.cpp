// The leader's options, usage text and the checks on handed-over paths.
#include <Cuecaller/app/commandline.h>

#include <Trellis/qtext.h>

#include <QDir>

namespace cuecaller {

LeaderCommandLine parseLeaderCommandLine(const QStringList& arguments)
{
    LeaderCommandLine line;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            line.help = true;
        else if (argument == QLatin1String("--no-advertise"))
            line.advertise = false;
        else if (argument.startsWith(QLatin1String("--")))
            line.error = QStringLiteral("unknown option %1").arg(argument);
        else
            line.files.append(argument);
    }
    return line;
}

const char* leaderUsageText()
{
    return "Usage: Cuecaller [--no-advertise] [song set file]\n"
           "Leads the musicians' screens through a song set: selects songs and blocks, transposes and sends\n"
           "every change to the followers.\n\n"
           "  song set file    a .songset or .songbundle file to open; when the program already runs on\n"
           "                   this desktop, the file is opened there and this start ends\n"
           "  --no-advertise   serve followers on this computer only (loopback) and send no advert\n"
           "  --help           show this text\n";
}

namespace {

// A path as it arrived: text that decoded without loss, no NUL, within the length limit.
bool acceptablePath(const QString& path)
{
    return !path.isEmpty() && !path.contains(QChar(0)) && !path.contains(QChar::ReplacementCharacter)
        && path.toUtf8().size() <= kMaxHandedOverPathBytes;
}

} // namespace

std::vector<vell::VLString> handedOverPaths(const QString& workingDir, const QStringList& arguments,
                                            const std::function<bool(const QString&)>& isFile)
{
    const auto resolve = [&](const QString& path) -> QString {
        if (!acceptablePath(path))
            return QString();
        const QString absolute = QDir::isAbsolutePath(path) ? path : QDir(workingDir).filePath(path);
        if (!QDir::isAbsolutePath(absolute) || !acceptablePath(absolute))
            return QString();
        const QString clean = QDir::cleanPath(absolute);
        return isFile(clean) ? clean : QString();
    };
    std::vector<vell::VLString> paths;
    if (arguments.size() > 1) {
        const QString whole = resolve(arguments.join(QLatin1Char(' ')));
        if (!whole.isEmpty())
            return {trellis::toVLString(whole)};
    }
    for (const QString& argument : arguments) {
        const QString path = resolve(argument);
        if (!path.isEmpty())
            paths.push_back(trellis::toVLString(path));
    }
    return paths;
}

} // namespace cuecaller
