/* The discovery service's command line and program entry.
 *
 *   TesselServer                 run as a systemd service (foreground, Type=notify)
 *   TesselServer --install       write and enable the unit file
 *   TesselServer --uninstall     disable and remove it
 *   TesselServer --test          run in this console until Ctrl+C or SIGTERM
 * Options, anywhere on the line, override the registry settings:
 *   --advert-port N  --request-port N  --notify-port N     (0-65535; 0 takes any free port)
 * The first other argument decides; any argument that is none of the above prints the usage
 * line. Install and uninstall print their outcome, a failure with its reason. Exit codes: 0
 * done; 1 install, uninstall or the service failed; 2 a bad option value. */
#ifndef TESSELSERVER_COMMANDLINE_H
#define TESSELSERVER_COMMANDLINE_H

#include <TesselServer/serversettings.h>

#include <Hearth/servicecontrol.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessel {

struct CommandLine {
    enum class Mode { Service, Install, Uninstall, Test, Usage, BadOption };

    Mode mode = Mode::Service;
    std::string programName;
    std::optional<uint16_t> advertPort;
    std::optional<uint16_t> requestPort;
    std::optional<uint16_t> notifyPort;
    std::string error; // for BadOption

    // Applies the port options over settings.
    void applyTo(ServerSettings& settings) const;
};

// args[0] is the program name as it was started.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The whole program; paths says where units go and which systemctl runs.
int tesselMain(const std::vector<std::string>& args,
               const util::VLServiceManagerPaths& paths = util::VLServiceManagerPaths());

} // namespace tessel

#endif
