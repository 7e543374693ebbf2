// The projector programs' configuration: product values, folders and id counters.
#include "projectorconfig.h"

#include <Hearth/appinfo.h>
#include <vellrt/vlfile.h>

#include <cstdint>

namespace {

constexpr const char* kCounterGroup = "idcontrol";

// The maker's web addresses are product values that a product file may override.
constexpr const char* kDefaultCompanyUrl = "https://www.orvanta.example/";
constexpr const char* kDefaultSupportUrl = "https://www.orvanta.example/support/";

// folder/name when that is an existing folder, else fallback beside the program's folder
// (never relative to the working directory, which may be anywhere).
vell::VLString folderOrFallback(const vell::VLString& folder, const char* name, const vell::VLString& programDir,
                                const char* fallback)
{
    const vell::VLString preferred = vell::VLFilename::concatPaths(folder, name);
    if (!folder.isEmpty() && vell::VLFileInfo::isFolder(preferred))
        return preferred;
    return vell::VLFilename::optimizePath(vell::VLFilename::concatPaths(programDir, fallback));
}

} // namespace

// Built on first use, not while the library loads: it opens both settings databases and makes
// the data folder, which must wait until main has set up the process (a test's temporary home).
ProjectorConfig& theAppConfig()
{
    static ProjectorConfig config;
    return config;
}

ProjectorConfig::ProjectorConfig() : util::VLAppConfig(vell::VLString())
{
    setUp();
}

ProjectorConfig::ProjectorConfig(const vell::VLString& programDir) : util::VLAppConfig(vell::VLString(), programDir)
{
    setUp();
}

ProjectorConfig::~ProjectorConfig() = default;

void ProjectorConfig::setUp()
{
    setProductValue("PRODUCT_NAME", vell::VLString("Lumora"));
    setProductValue("PRODUCT_TITLE", vell::VLString("Orvanta Lumora"));
    setProductValue("PRODUCT_MAJOR_VERSION", int32_t(1));
    setProductValue("PRODUCT_MINOR_VERSION", int32_t(0));
    setProductValue("PRODUCT_REVISION", int32_t(8));
    setProductValue("PRODUCT_BUILD", int32_t(130));
    setProductValue("PRODUCT_COMPANY", vell::VLString("Orvanta"));
    setProductValue("PRODUCT_COMPANY_URL", vell::VLString(kDefaultCompanyUrl));
    setProductValue("PRODUCT_SUPPORT_NAME", vell::VLString("Orvanta Technical Support"));
    setProductValue("PRODUCT_SUPPORT_URL", vell::VLString(kDefaultSupportUrl));

    const vell::VLString productFile = findProductInfo();
    if (!productFile.isEmpty())
        loadProductInfo(productFile);
    setProductInfo(util::VLAppInfo(0, 0, getProductString("PRODUCT_NAME"),
                                   static_cast<uint32_t>(getProductInt32("PRODUCT_MAJOR_VERSION")),
                                   static_cast<uint32_t>(getProductInt32("PRODUCT_MINOR_VERSION")),
                                   static_cast<uint32_t>(getProductInt32("PRODUCT_REVISION")),
                                   static_cast<uint32_t>(getProductInt32("PRODUCT_BUILD"))));
    init(vell::VLString(kRegistryName));
}

bool ProjectorConfig::init(int)
{
    const vell::VLString installDir = getInstallDir();
    const vell::VLString programDir = getProgDir();
    m_imageDir = folderOrFallback(installDir, "Images", programDir, "../images");
    m_maskImageDir = folderOrFallback(installDir, "Masks", programDir, "../Masks");
    m_deviceImageDir = vell::VLFilename::concatPaths(getDataDir(), "Device Images");
    if (!vell::VLFileInfo::isFolder(m_deviceImageDir))
        vell::VLFolder::create(m_deviceImageDir, true);
    return true;
}

int32_t ProjectorConfig::getNextID(const vell::VLString& name, bool advance)
{
    const int32_t value = getRegistryInteger(kCounterGroup, name, 1, HiveUser);
    if (advance)
        setRegistryInteger(kCounterGroup, name, value < INT32_MAX ? value + 1 : value, HiveUser);
    return value;
}

void ProjectorConfig::setNextID(const vell::VLString& name, int32_t value)
{
    setRegistryInteger(kCounterGroup, name, value, HiveUser);
}
