// Reelcast's command line.
#include "commandline.h"

#include <algorithm>

namespace reelcast {

namespace {

// The value of the leading decimal digits (0 when there are none), capped against overflow.
int leadingNumber(const QString& text)
{
    // "80ab" gives 80 and "-5" gives 0, since the minus sign is no digit.
    long long value = 0;
    for (const QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            break;
        // Capping at every step keeps the product far inside long long and the result inside int:
        // 9999999999 ends as 1000000000.
        value = std::min(value * 10 + (c.unicode() - u'0'), 1000000000LL);
    }
    return int(value);
}

} // namespace

CommandLine parseCommandLine(const QStringList& words)
{
    CommandLine line;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == QLatin1String("--help"))
            line.help = true;
        else if (words[i] == QLatin1String("--port") && i + 1 < words.size())
            line.port = leadingNumber(words[++i]);
    }
    return line;
}

std::string usageText()
{
    return "Usage: Reelcast [options]\n"
           "Plays video files on a Projector of this desktop: it controls every running\n"
           "Projector (the first one found by its buttons), or starts one when none runs.\n"
           "\n"
           "  --port N   accepted for compatibility; it does not change what Reelcast connects to\n"
           "  --help     print this text\n";
}

} // namespace reelcast
