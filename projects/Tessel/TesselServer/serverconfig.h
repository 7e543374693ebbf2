/* ServerConfig: the discovery service's configuration object (registry name "Tessel"), with
 * the product's default values and the service's settings.
 *
 * Settings, machine hive, under the registry root "Software/<company>/Tessel" (integers; a
 * value out of range is ignored and the default used):
 *   "AdvertPort" 0-65535 (9999)   "RequestPort" 0-65535 (9998)   "NotifyPort" 0-65535 (9997)
 *   "MaxAdverts" 1-4096 (4096)    "MaxWatchers" 1-10000 (128)    "SendTimeoutMs" 100-600000 (5000)
 * Threads: build on the main thread; afterwards any thread. */
#ifndef TESSELSERVER_SERVERCONFIG_H
#define TESSELSERVER_SERVERCONFIG_H

#include <TesselServer/serversettings.h>

#include <Hearth/appconfig.h>

namespace tessel {

class ServerConfig : public util::VLAppConfig {
public:
    static constexpr const char* kRegistryName = "Tessel";

    // The product defaults, then "product.bcf" (program folder, else its parent) over them,
    // the product identity from the result, and init with the registry name.
    ServerConfig();
    ~ServerConfig() override;

    // The defaults with the registry's settings over them.
    ServerSettings serverSettings() const;
};

} // namespace tessel

#endif
