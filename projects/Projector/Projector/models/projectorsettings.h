/* The Projector's settings, kept per port under "Projector/<port>/<section>" in the per-user
 * hive (Projector::registryKey), so every instance has its own. Sizes are tenths of a point,
 * colours 0x00BBGGRR. Missing values give their defaults; reads never fail.
 *
 *   options:        DisplayName, TransitionMode, TransitionDuration, ColorPageBackground,
 *                   TopMostWindow, StartupBlackOnly (1), StartupShowText, StartupText,
 *                   StartupShowImage, StartupImage, StartupImageMode, hidemouse,
 *                   MessageFilter (-1), AllowedClients (empty)
 *   options/<region name>: FontName, FontSize, FontSizeMinimum, TextStyle, OutlineWidth,
 *                   ShadowXOffset, ShadowYOffset, ColorText, ColorBackground, ColorShadow,
 *                   ColorOutline
 *   position:       fullscreen, xpos, ypos, width, height, state (1 normal, 3 maximised)
 *
 * A value type over a configuration it does not own. Threads: the window thread (the
 * registry itself may be used from any thread). */
#ifndef PROJECTOR_PROJECTORSETTINGS_H
#define PROJECTOR_PROJECTORSETTINGS_H

#include <Beamcore/displaystatus.h>
#include <desktop/wintypes.h>
#include <vellrt/vlstring.h>

#include <cstdint>

namespace util {
class VLAppConfig;
}

namespace projector {

struct StartupLook {
    bool blackOnly = true;
    bool showText = false;
    vell::VLString text;
    bool showImage = false;
    vell::VLString image;
    int32_t imageMode = 0;
};

struct StoredPlacement {
    bool fullScreen = false;
    CRect normal; // empty when none is stored
    int32_t state = 0;
};

class ProjectorSettings {
public:
    ProjectorSettings(util::VLAppConfig& config, int32_t port) : m_config(config), m_port(port) {}

    // "Projector/" + port + "/" + section.
    static vell::VLString registryKey(int32_t port, const char* section);
    vell::VLString registryKey(const char* section) const { return registryKey(m_port, section); }
    int32_t port() const noexcept { return m_port; }

    // The display's name, default transition, page colour and the four region fonts and
    // minimum sizes into status.
    void loadDefaults(DisplayStatus& status) const;
    StartupLook startupLook() const;
    bool topMostWindow() const;
    bool hideMouse() const;
    int32_t messageFilter() const;
    vell::VLString allowedClients() const;

    StoredPlacement placement() const;
    void storePlacement(const StoredPlacement& placement);
    void storeFullScreen(bool fullScreen);

    int32_t integer(const char* section, const char* name, int32_t defaultValue) const;
    vell::VLString text(const char* section, const char* name, const vell::VLString& defaultValue = {}) const;

private:
    util::VLAppConfig& m_config;
    int32_t m_port;
};

} // namespace projector

#endif
