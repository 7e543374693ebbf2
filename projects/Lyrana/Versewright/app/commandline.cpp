// Splitting the editor's command line into its mode and the files to open.
#include "commandline.h"

#include <QFileInfo>

namespace versewright {

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    for (QString token : arguments) {
        if (token.size() >= 2 && token.startsWith(u'"') && token.endsWith(u'"'))
            token = token.mid(1, token.size() - 2);
        if (token.compare(QStringLiteral("--exclusive"), Qt::CaseInsensitive) == 0)
            result.exclusive = true;
        else if (token == QStringLiteral("--help") || token == QStringLiteral("-h"))
            result.help = true;
        else if (!token.isEmpty() && QFileInfo(token).isFile())
            result.files.append(token);
    }
    return result;
}

const char* usageText()
{
    return "Usage: Versewright [--exclusive] [song file ...]\n"
           "Edits songs: lyrics with their chords, sections, play sequence and song information.\n"
           "  --exclusive  edit only the first file, in place; the program ends when its window\n"
           "               closes and exits with 0 when the file was saved, 1 when it was not.\n";
}

} // namespace versewright
