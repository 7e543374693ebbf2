/* Unit names, unit file composition and "systemctl show" parsing. */
#include "systemdunit.h"

#include <sstream>

namespace util::internal {

namespace {

const std::string kServiceSuffix = ".service";

bool hasControlCharacters(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// '%' starts a specifier in every unit file value; doubling it keeps it literal.
std::string escapeSpecifiers(const std::string& value)
{
    std::string escaped;
    for (char c : value) {
        escaped += c;
        if (c == '%')
            escaped += '%';
    }
    return escaped;
}

} // namespace

bool isValidServiceName(const std::string& name)
{
    const std::string unit = unitNameFor(name);
    if (name.empty() || unit.size() > 255 || unit.size() == kServiceSuffix.size())
        return false;
    if (name[0] == '-' || name[0] == '.')
        return false;
    for (unsigned char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                             || c == ':' || c == '_' || c == '.' || c == '-' || c == '@';
        if (!allowed)
            return false;
    }
    return true;
}

std::string unitNameFor(const std::string& name)
{
    if (name.size() > kServiceSuffix.size()
        && name.compare(name.size() - kServiceSuffix.size(), kServiceSuffix.size(), kServiceSuffix) == 0)
        return name;
    return name + kServiceSuffix;
}

std::string quoteExecArgument(const std::string& value)
{
    std::string quoted = "\"";
    for (char c : value) {
        switch (c) {
        case '\\': quoted += "\\\\"; break;
        case '"': quoted += "\\\""; break;
        case '%': quoted += "%%"; break;
        case '$': quoted += "$$"; break;
        default: quoted += c;
        }
    }
    return quoted + "\"";
}

std::string composeUnitFile(const UnitDescription& unit)
{
    if (unit.executable.empty() || unit.executable[0] != '/' || hasControlCharacters(unit.executable)
        || hasControlCharacters(unit.displayName) || !isValidServiceName(unit.serviceName))
        return {};

    // The state folder is named after the service without its suffix; '@' and ':' are not
    // wanted in a folder name.
    std::string stateFolder = unit.serviceName;
    if (stateFolder.size() > kServiceSuffix.size()
        && stateFolder.compare(stateFolder.size() - kServiceSuffix.size(), kServiceSuffix.size(), kServiceSuffix) == 0)
        stateFolder.resize(stateFolder.size() - kServiceSuffix.size());
    for (char& c : stateFolder)
        if (c == '@' || c == ':')
            c = '_';

    std::ostringstream text;
    text << "[Unit]\n"
         << "Description=" << escapeSpecifiers(unit.displayName) << "\n"
         << "After=network.target\n"
         << "\n"
         << "[Service]\n"
         // The program tells the manager itself when it is ready and when it stops.
         << "Type=notify\n"
         << "NotifyAccess=main\n"
         << "ExecStart=" << quoteExecArgument(unit.executable) << "\n"
         // The service listens on the network: it runs as a throw-away user, never as root,
         // and keeps its settings and logs in its own state folder.
         << "DynamicUser=yes\n"
         << "StateDirectory=" << stateFolder << "\n"
         << "Environment=HOME=%S/" << stateFolder << "\n"
         << "Environment=XDG_CONFIG_HOME=%S/" << stateFolder << "/config\n"
         << "Environment=XDG_DATA_HOME=%S/" << stateFolder << "/data\n"
         << "Environment=XDG_STATE_HOME=%S/" << stateFolder << "/state\n"
         << "Environment=XDG_CACHE_HOME=%S/" << stateFolder << "/cache\n"
         << "NoNewPrivileges=yes\n"
         << "ProtectSystem=strict\n"
         << "ProtectHome=yes\n"
         << "PrivateTmp=yes\n"
         // A clean stop (exit 0) stays stopped; only a crash is restarted.
         << "Restart=on-failure\n"
         << "\n"
         << "[Install]\n"
         << "WantedBy=multi-user.target\n";
    return text.str();
}

std::map<std::string, std::string> parseProperties(const std::string& text)
{
    std::map<std::string, std::string> properties;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        properties[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return properties;
}

std::string unitDescription(const std::string& unitText)
{
    std::istringstream lines(unitText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Description=", 0) == 0) {
            std::string value = line.substr(12);
            std::string plain;
            for (size_t i = 0; i < value.size(); ++i) {
                plain += value[i];
                if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%')
                    ++i;
            }
            return plain;
        }
    }
    return {};
}

} // namespace util::internal
