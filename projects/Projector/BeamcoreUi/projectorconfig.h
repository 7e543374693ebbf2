/* ProjectorConfig: the configuration object of the projector programs (the Projector and the
 * media projector): the projection product's values, "product.bcf" over them, the registry
 * root "Software/<company>/Projector", three image folders and the per-user id counters.
 *
 * Counters: per-user hive, group "idcontrol" under the registry root, one integer per name
 * ("device", "scene", "controller", "universe"), 1 when missing.
 *
 * Threads: built and initialised on the main thread; afterwards the getters from any thread. */
#ifndef BEAMCOREUI_PROJECTORCONFIG_H
#define BEAMCOREUI_PROJECTORCONFIG_H

#include <Hearth/appconfig.h>

class ProjectorConfig : public util::VLAppConfig {
public:
    static constexpr const char* kRegistryName = "Projector";

    // The product defaults, then "product.bcf" (program folder, else its parent) over them,
    // the product identity from the result, and init with the registry name.
    ProjectorConfig();
    // The same with another program folder (where "product.bcf" and the fallback folders
    // are looked for).
    explicit ProjectorConfig(const vell::VLString& programDir);
    ProjectorConfig(const ProjectorConfig& other) = default;
    ProjectorConfig& operator=(const ProjectorConfig& other) = default;
    ~ProjectorConfig() override;

    // Sets the folders: "Images" and "Masks" in the install folder, else "images" and "Masks"
    // beside the program's folder; "Device Images" in the data folder, created when missing.
    // The argument is not used. Returns true.
    bool init(int unused);
    using util::VLAppConfig::init;

    vell::VLString getImageDir() const { return m_imageDir; }
    vell::VLString getDeviceImageDir() const { return m_deviceImageDir; }
    vell::VLString getMaskImageDir() const { return m_maskImageDir; }

    // The counter's value (1 when missing); when advance, the value plus one is stored.
    int32_t getNextID(const vell::VLString& name, bool advance);
    void setNextID(const vell::VLString& name, int32_t value);
    int32_t getNextDeviceID(bool advance) { return getNextID("device", advance); }
    int32_t getNextSceneID(bool advance) { return getNextID("scene", advance); }
    int32_t getNextControllerID(bool advance) { return getNextID("controller", advance); }
    int32_t getNextUniverseID(bool advance) { return getNextID("universe", advance); }

private:
    void setUp();

    vell::VLString m_imageDir;
    vell::VLString m_deviceImageDir;
    vell::VLString m_maskImageDir;
};

// The projector programs' configuration, built on the first call (main thread).
ProjectorConfig& theAppConfig();

#endif
