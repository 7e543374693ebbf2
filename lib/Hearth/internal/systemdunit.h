/* Unit names, unit file text and "systemctl show" output: the systemd side of service control
 * and the service host. Private; pure functions, any thread. */
#ifndef HEARTH_INTERNAL_SYSTEMDUNIT_H
#define HEARTH_INTERNAL_SYSTEMDUNIT_H

#include <map>
#include <string>

namespace util::internal {

/* A service name from outside becomes a unit name only when it is one systemd accepts:
 * 1 to 255 characters of [A-Za-z0-9:_.\-@] (with ".service" added when missing), not starting
 * with '-' or '.', so it can never be read as an option or point outside the unit folder. */
bool isValidServiceName(const std::string& name);
/* "name.service" for "name"; a name that already ends in ".service" is kept. */
std::string unitNameFor(const std::string& name);

struct UnitDescription {
    std::string displayName;   // Description=
    std::string executable;    // absolute path, run without arguments
    std::string serviceName;   // names the state folder the service may write
};

/* The unit text, or an empty string when a value cannot be written safely (control
 * characters, a relative executable path). */
std::string composeUnitFile(const UnitDescription& unit);

/* "Key=value" lines of "systemctl show" into a map (the first '=' splits). */
std::map<std::string, std::string> parseProperties(const std::string& text);

/* Quotes a value for ExecStart= so that blanks, quotes, '\', '%' and '$' reach the program
 * literally. */
std::string quoteExecArgument(const std::string& value);

/* The Description= value of a unit file's text, empty when it has none. */
std::string unitDescription(const std::string& unitText);

} // namespace util::internal

#endif
