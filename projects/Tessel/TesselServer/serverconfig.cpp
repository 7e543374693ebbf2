// ServerConfig: product defaults and settings of the discovery service.
#include "serverconfig.h"

#include <Hearth/appinfo.h>

namespace tessel {

namespace {

// The maker's web addresses are settings that a product file may override.
constexpr const char* kDefaultCompanyUrl = "https://www.orvanta.example/";
constexpr const char* kDefaultSupportUrl = "https://www.orvanta.example/support/";

// A value outside minimum..maximum is replaced by the default, not clamped: "MaxWatchers" set to
// 20000 gives 128, not 10000. Both bounds are themselves allowed. The check runs on the full
// 32-bit value, before a caller narrows it.
int32_t rangedSetting(const ServerConfig& config, const char* name, int32_t defaultValue,
                      int32_t minimum, int32_t maximum)
{
    const int32_t value = config.getRegistryInteger("", name, defaultValue, ServerConfig::HiveMachine);
    return value < minimum || value > maximum ? defaultValue : value;
}

} // namespace

ServerConfig::ServerConfig() : util::VLAppConfig(vell::VLString())
{
    // These must be set before the product file is loaded, since the file's values go over them;
    // set later, they would undo it.
    setProductValue("PRODUCT_NAME", vell::VLString("Tessel System"));
    setProductValue("PRODUCT_TITLE", vell::VLString("Orvanta Tessel System"));
    setProductValue("PRODUCT_MAJOR_VERSION", int32_t(1));
    setProductValue("PRODUCT_MINOR_VERSION", int32_t(0));
    setProductValue("PRODUCT_REVISION", int32_t(7));
    setProductValue("PRODUCT_BUILD", int32_t(133));
    setProductValue("PRODUCT_COMPANY", vell::VLString("Orvanta"));
    setProductValue("PRODUCT_COMPANY_URL", vell::VLString(kDefaultCompanyUrl));
    setProductValue("PRODUCT_SUPPORT_NAME", vell::VLString("Orvanta Technical Support"));
    setProductValue("PRODUCT_SUPPORT_URL", vell::VLString(kDefaultSupportUrl));

    const vell::VLString productFile = findProductInfo();
    if (!productFile.isEmpty())
        loadProductInfo(productFile);

    // Read back through the getters rather than taken from the literals above, so values from a
    // product file reach the identity. Without a file the version is 1.0.7.133.
    const util::VLAppInfo product(0, 0, getProductString("PRODUCT_NAME"),
                                  static_cast<uint32_t>(getProductInt32("PRODUCT_MAJOR_VERSION")),
                                  static_cast<uint32_t>(getProductInt32("PRODUCT_MINOR_VERSION")),
                                  static_cast<uint32_t>(getProductInt32("PRODUCT_REVISION")),
                                  static_cast<uint32_t>(getProductInt32("PRODUCT_BUILD")));
    setProductInfo(product);

    init(kRegistryName);
}

ServerConfig::~ServerConfig() = default;

// Starts from a default ServerSettings and passes each field's own value as the fallback, so the
// defaults stay in one place. Fields not read here, such as expiryMs and the per-host shares, keep
// theirs.
ServerSettings ServerConfig::serverSettings() const
{
    ServerSettings settings;
    // The cast cannot wrap: 70000 would become port 4464, but it is out of range and yields 9999.
    // 0 is accepted and binds any free port.
    settings.advertPort = static_cast<uint16_t>(
        rangedSetting(*this, "AdvertPort", settings.advertPort, 0, 65535));
    settings.requestPort = static_cast<uint16_t>(
        rangedSetting(*this, "RequestPort", settings.requestPort, 0, 65535));
    settings.notifyPort = static_cast<uint16_t>(
        rangedSetting(*this, "NotifyPort", settings.notifyPort, 0, 65535));
    // No more than one list reply holds, or the list of a table that large would fail.
    settings.maxAdverts = static_cast<size_t>(
        rangedSetting(*this, "MaxAdverts", static_cast<int32_t>(settings.maxAdverts), 1,
                      static_cast<int32_t>(kMaxListedAdverts)));
    // The minimum of 1 also keeps a negative value from turning into a huge size_t.
    settings.maxWatchers = static_cast<size_t>(
        rangedSetting(*this, "MaxWatchers", static_cast<int32_t>(settings.maxWatchers), 1, 10000));
    settings.sendTimeoutMs = rangedSetting(*this, "SendTimeoutMs", settings.sendTimeoutMs, 100, 600000);
    return settings;
}

} // namespace tessel
