// The discovery service's command line and program entry.
#include "commandline.h"

#include "advertserver.h"
#include "serverconfig.h"

#include <vellrt/vllog.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tessel {

namespace {

// Turns the arguments into a CommandLine and carries out the mode they select. tesselMain calls
// parseCommandLine first, and a bad option or a usage request returns before any log,
// configuration or server exists. For the other modes the ports from the command line are laid
// over the configured settings, the AdvertServer is built from the result, and its outcome becomes
// the exit code.
bool parsePort(const std::string& text, uint16_t& port)
{
    // At most five digits keep the value below 100000, so stoul can neither throw nor overflow;
    // signs, blanks and hex are refused too. "65536" passes this test and fails the next one,
    // while "00080" gives 80.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long value = std::stoul(text);
    if (value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

void CommandLine::applyTo(ServerSettings& settings) const
{
    // The optional separates "not given" from 0: "--advert-port 0" replaces the configured port
    // with 0, and leaving the option out keeps it.
    if (advertPort)
        settings.advertPort = *advertPort;
    if (requestPort)
        settings.requestPort = *requestPort;
    if (notifyPort)
        settings.notifyPort = *notifyPort;
}

CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    if (!args.empty())
        line.programName = args[0];
    bool modeSeen = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Stays null when arg is not a port option; otherwise it points at the field to fill. A
        // repeated option overwrites the earlier value.
        std::optional<uint16_t>* port = nullptr;
        if (arg == "--advert-port")
            port = &line.advertPort;
        else if (arg == "--request-port")
            port = &line.requestPort;
        else if (arg == "--notify-port")
            port = &line.notifyPort;
        if (port) {
            uint16_t value = 0;
            // The bounds test has to come first, as the option may be the last argument. A bad
            // value ends parsing at once and replaces a mode already chosen, so "--install
            // --notify-port x" installs nothing.
            if (i + 1 >= args.size() || !parsePort(args[i + 1], value)) {
                line.mode = CommandLine::Mode::BadOption;
                line.error = arg + " needs a port number from 0 to 65535";
                return line;
            }
            *port = value;
            // Steps over the value, which would otherwise be taken for the mode argument.
            ++i;
            continue;
        }
        // Port options are handled above this test, so they still count after the mode: "--test
        // --advert-port 0" sets both.
        if (modeSeen)
            continue; // only the first argument decides
        modeSeen = true;
        if (arg == "--install")
            line.mode = CommandLine::Mode::Install;
        else if (arg == "--uninstall")
            line.mode = CommandLine::Mode::Uninstall;
        else if (arg == "--test")
            line.mode = CommandLine::Mode::Test;
        else
            line.mode = CommandLine::Mode::Usage;
    }
    return line;
}

namespace {

// False when the usage did not arrive (its reader gone, or no room).
bool printUsage(const std::string& program)
{
    // printf may only fill the buffer, so a full disk or closed pipe can show up first at the
    // flush; all three results are needed.
    return std::printf("usage: %s --install | --uninstall | --test\n"
                "       [--advert-port N] [--request-port N] [--notify-port N]\n"
                "  --install    install the discovery service as a system service and start it\n"
                "  --uninstall  stop the system service and remove it\n"
                "  --test       run the service in this console until Ctrl+C\n"
                "  without an argument it runs as the system service starts it\n",
                program.c_str()) > 0
           && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

} // namespace

int tesselMain(const std::vector<std::string>& args, const util::VLServiceManagerPaths& paths)
{
    const CommandLine line = parseCommandLine(args);
    if (line.mode == CommandLine::Mode::BadOption) {
        std::fprintf(stderr, "%s: %s\n", line.programName.c_str(), line.error.c_str());
        printUsage(line.programName);
        return 2;
    }
    if (line.mode == CommandLine::Mode::Usage)
        return printUsage(line.programName) ? 0 : 1;

    // log and config are declared before the server that receives them: locals are destroyed in
    // reverse order, so both outlive it.
    vell::VLLog log;
    log.setHandler("stdout:");
    ServerConfig config;
    ServerSettings settings = config.serverSettings();
    line.applyTo(settings);
    AdvertServer server(settings, log, config);
    server.setManagerPaths(paths);

    switch (line.mode) {
    case CommandLine::Mode::Install: {
        const bool installed = server.install(util::kServiceAutoStart);
        if (installed)
            std::printf("Service successfully installed\n");
        else
            std::printf("Service NOT installed: %s\n", server.lastProblem().toUtf8().c_str());
        return installed ? 0 : 1;
    }
    case CommandLine::Mode::Uninstall: {
        const bool removed = server.uninstall();
        if (removed)
            std::printf("Service successfully uninstalled\n");
        else
            std::printf("Service NOT uninstalled: %s\n", server.lastProblem().toUtf8().c_str());
        return removed ? 0 : 1;
    }
    case CommandLine::Mode::Test:
        server.test();
        return server.exitStatus() == VL_STATUS_SUCCESS ? 0 : 1;
    // Only the Service mode gets here, as Usage and BadOption have returned above.
    default:
        log.info("Calling dispatch");
        if (!server.dispatch()) {
            log.error("StartServiceCtrlDispatcher error = %d", errno);
            return 1;
        }
        // A clean stop, also one asked for over the network, exits 0 after telling systemd
        // STOPPING=1, so the unit is neither restarted nor shown as running.
        return server.exitStatus() == VL_STATUS_SUCCESS ? 0 : 1;
    }
}

} // namespace tessel
