// The Projector's command line: words, options and their values.
#include "commandline.h"

#include <vellrt/vlsocket.h>

#include <vector>

namespace projector {

using vell::VLString;

namespace {

// Turns the text after the program name into a CommandLineOptions in one pass. splitWords cuts the
// text into words, and parseCommandLine walks them with an index that steps over the word an
// option takes as its value. leadingNumber, splitAt and parseRect turn such a word into numbers or
// a rectangle. A bad port or address does not end the walk but leaves a message in error, so the
// caller has to look at error before using the other fields.
bool isSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

std::vector<VLString> splitWords(const VLString& line)
{
    std::vector<VLString> words;
    VLString word;
    // Runs one step past the end, where a blank stands in for the missing character, so the last
    // word is stored by the same branch as the others.
    for (int i = 0; i <= line.length(); ++i) {
        const char16_t c = i < line.length() ? line[i] : u' ';
        if (isSeparator(c)) {
            if (!word.isEmpty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// The value of the leading decimal digits; none give 0. Capped, so a long run of digits
// cannot overflow and still reads as "too large".
long long leadingNumber(const VLString& text, bool* hadDigits = nullptr)
{
    long long value = 0;
    int i = 0;
    for (; i < text.length() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Below the cap one more digit is taken, so 999999999 can still grow to 9999999999, which
        // needs long long. Later digits are stepped over without changing the value.
        if (value < 1000000000LL)
            value = value * 10 + (text[i] - u'0');
    }
    if (hadDigits)
        *hadDigits = i > 0;
    return value;
}

std::vector<VLString> splitAt(const VLString& text, char16_t separator)
{
    std::vector<VLString> parts;
    int start = 0;
    for (int i = 0; i <= text.length(); ++i) {
        // The end of the text closes a part just as a separator does, and empty parts are kept:
        // "1,,2" gives three parts, an empty text gives one.
        if (i == text.length() || text[i] == separator) {
            parts.push_back(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// "10,20,610,820" is top 10, left 20, bottom 610, right 820 and becomes CRect(20, 10, 820, 610),
// as CRect takes left before top.
std::optional<CRect> parseRect(const VLString& value)
{
    const std::vector<VLString> parts = splitAt(value, u',');
    if (parts.size() != 4)
        return std::nullopt;
    const int top = int(leadingNumber(parts[0]));
    const int left = int(leadingNumber(parts[1]));
    const int bottom = int(leadingNumber(parts[2]));
    const int right = int(leadingNumber(parts[3]));
    // An empty part reads as 0, so "0,0,600," has right 0 and is dropped here.
    if (bottom <= top || right <= left)
        return std::nullopt;
    return CRect(left, top, right, bottom);
}

} // namespace

CommandLineOptions parseCommandLine(const VLString& line)
{
    CommandLineOptions options;
    const std::vector<VLString> words = splitWords(line);
    for (size_t i = 0; i < words.size(); ++i) {
        const VLString& word = words[i];
        // Options without a value are tested before this is, so they also work as the last word.
        const bool hasValue = i + 1 < words.size();
        if (word == VLString("--help")) {
            options.help = true;
        } else if (word == VLString("--no-advertise")) {
            options.advertise = false;
        } else if (word == VLString("--close-on-disconnect")) {
            options.closeOnDisconnect = true;
        } else if (word == VLString("--no-save-position")) {
            options.savePosition = false;
        } else if (word == VLString("--no-load-position")) {
            options.loadPosition = false;
        } else if (word == VLString("--fullscreen")) {
            options.fullScreenOverride = 1;
        } else if (word == VLString("--no-fullscreen")) {
            options.fullScreenOverride = -1;
        } else if (!hasValue) {
            continue; // an option that takes a value, without one, is ignored
        } else if (word == VLString("--port")) {
            const VLString& value = words[++i];
            const long long port = leadingNumber(value);
            if (port < 1 || port > 65535) {
                // The walk goes on after an error: port keeps what it had, and a later error
                // replaces this message.
                options.error = "--port " + value.toUtf8() + ": the port must be a number from 1 to 65535";
            } else {
                options.port = int(port);
            }
        } else if (word == VLString("--listen")) {
            const VLString& value = words[++i];
            vell::VLIPAddress address;
            if (!vell::VLIPAddress::parse(value, address)) {
                options.error = "--listen " + value.toUtf8() + ": the address must be an IPv4 address such as 127.0.0.1";
            } else {
                // The address is kept as text; parsing it served only as the test.
                options.listenHost = value;
                options.listenGiven = true;
            }
        } else if (word == VLString("--display")) {
            bool digits = false;
            const long long number = leadingNumber(words[++i], &digits);
            // "2" gives index 1; "0" gives -1, the same as a word without digits.
            options.displayNumber = digits ? int(number) - 1 : -1;
        } else if (word == VLString("--log")) {
            // The next word is taken whatever it is: "--log --help" names a file and does not set
            // help.
            options.logFile = words[++i];
        } else if (word == VLString("--frame-times")) {
            options.frameTimesFile = words[++i];
        } else if (word == VLString("--rect")) {
            options.rect = parseRect(words[++i]);
        }
    }
    return options;
}

// Keep this in step with the chain in parseCommandLine. The default ports named here are not
// filled in there: without --port, port stays unset.
std::string usageText()
{
    return "Usage: Projector [options]\n"
           "Shows what the Presenter and other programs send over the projector command protocol.\n"
           "\n"
           "  --port N               listen on port N (default 12000 for the first Projector,\n"
           "                         12001 for the second, ...)\n"
           "  --listen ADDRESS       listen on this IPv4 address only\n"
           "  --no-advertise         do not advertise for discovery; listen on 127.0.0.1 only\n"
           "  --close-on-disconnect  end when the last client has disconnected\n"
           "  --display N            open on monitor N (1 is the first)\n"
           "  --fullscreen           start full screen\n"
           "  --no-fullscreen        start in a window\n"
           "  --rect T,L,B,R         the window's top, left, bottom and right edges\n"
           "  --no-save-position     do not store the window position on close\n"
           "  --no-load-position     do not use the stored window position\n"
           "  --log FILE             write a line per request and command into FILE\n"
           "  --frame-times FILE     append the time of each frame painted to FILE, one line\n"
           "                         each: nanoseconds of the monotonic clock (for measuring)\n"
           "  --help                 print this text\n";
}

} // namespace projector
