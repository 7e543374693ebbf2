// The monitor's command line: the host and port to watch, and the help text.
#include "commandline.h"

#include <TesselBase/tesselprotocol.h>

#include <charconv>

namespace beaconwatch {

namespace {

// Turns the argument list into a CommandLine, stopping at the first help request or error. The
// program reads its line twice: asksForHelp() scans the raw arguments before the application
// object exists, and parseCommandLine() reads what Qt has left of them.
bool isHelp(const std::string& arg)
{
    return arg == "--help" || arg == "-h";
}

// The whole text must be a number: "80x" and "" fail, and "70000" fails the range check. port is
// written only on success.
bool parsePort(const std::string& text, int& port)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

} // namespace

bool asksForHelp(const std::vector<std::string>& args)
{
    for (size_t i = 1; i < args.size(); ++i) {
        if (isHelp(args[i]))
            return true;
    }
    return false;
}

CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    line.port = tessel::kDefaultNotifyPort;
    bool hostGiven = false;
    // Returns a copy of line, so a caller's "return bad(...)" both records the error and ends the
    // parse.
    auto bad = [&line](std::string error) {
        line.mode = CommandLine::Mode::BadOption;
        line.error = std::move(error);
        return line;
    };
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (isHelp(arg)) {
            line.mode = CommandLine::Mode::Help;
            return line;
        }
        if (arg == "--port") {
            if (i + 1 >= args.size())
                return bad("--port needs a port number");
            // The increment consumes the value, so the loop does not take it for a host, and
            // args[i] in the message below is already that value.
            if (!parsePort(args[++i], line.port))
                return bad("bad port \"" + args[i] + "\" (1-65535)");
            continue;
        }
        // An empty argument is refused here as well, so it cannot replace the default host.
        if (arg.empty() || arg[0] == '-')
            return bad("unknown option \"" + arg + "\"");
        // A flag is needed because the host already holds "localhost", which may also be given
        // explicitly.
        if (hostGiven)
            return bad("more than one host: \"" + arg + "\"");
        line.host = vell::VLString(arg);
        hostGiven = true;
    }
    return line;
}

std::string usageText(const std::string& programName)
{
    return "Usage: " + programName + " [--port N] [HOST]\n"
        "Shows the projectors, leaders and other services that a discovery service knows\n"
        "about, live, as they appear and expire.\n"
        "  HOST        the discovery service's host name or address (default: localhost)\n"
        "  --port N    its notification port, 1-65535 (default: "
        + std::to_string(tessel::kDefaultNotifyPort) + ")\n"
        "  -h, --help  show this text and exit\n"
        "Qt's own options, such as -platform, are accepted too.\n";
}

} // namespace beaconwatch
