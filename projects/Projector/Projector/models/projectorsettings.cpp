// The per-port settings of the Projector and their defaults.
#include "projectorsettings.h"

#include <Beamcore/displayregion.h>
#include <Beamcore/projectorprotocol.h>
#include <Hearth/appconfig.h>

#include <cstdint>

namespace projector {

using vell::VLString;

namespace {

// Turns values stored per port into what the window works with: a DisplayStatus filled with fonts
// and colours, a startup look, a few switches and the window's placement. Reads go through
// integer() or text(), which build the port's key and pass on the caller's default, so a default
// stands beside the line that reads it. Writing is limited to the position section; the other
// sections are only read here.
struct RegionDefaults {
    int32_t sizeTenths;
    int32_t minimumTenths;
};
// Indexed by region number, so the rows must keep the order of the region constants. The first row
// gives a size of 48.0 and a minimum of 12.0 points.
constexpr RegionDefaults kRegionDefaults[REGION_COUNT] = {{480, 120}, {360, 120}, {120, 40}, {240, 120}};
// 82 is 0x52; its bits 0x10 and 0x02 are the ones alignmentOfStyle() reads as centre and middle.
constexpr int32_t kDefaultTextStyle = 82;
constexpr int32_t kDefaultPageColor = 0xDC0000;

} // namespace

VLString ProjectorSettings::registryKey(int32_t port, const char* section)
{
    // The section may itself hold a slash: port 5000 with "options/X" gives
    // "Projector/5000/options/X", which is how a region gets its own key.
    return VLString::format("Projector/%d/%s", int(port), section);
}

int32_t ProjectorSettings::integer(const char* section, const char* name, int32_t defaultValue) const
{
    return m_config.getRegistryInteger(registryKey(section), VLString(name), defaultValue);
}

VLString ProjectorSettings::text(const char* section, const char* name, const VLString& defaultValue) const
{
    return m_config.getRegistryString(registryKey(section), VLString(name), defaultValue);
}

void ProjectorSettings::loadDefaults(DisplayStatus& status) const
{
    // Held to the protocol's limits like what peers send: every reply carries the name, the
    // faces and the body text, and must fit a frame.
    status.name(text("options", "DisplayName").left(beamcore::kMaxNameChars));
    status.setDisplayTransition(
        DisplayTransition(integer("options", "TransitionMode", 0), integer("options", "TransitionDuration", 0)));
    status.colorPageBackground(uint32_t(integer("options", "ColorPageBackground", kDefaultPageColor)));
    for (int region = 0; region < REGION_COUNT; ++region) {
        const std::string section = "options/" + DisplayRegion::name(region).toUtf8();
        // s points into section, so section must stay alive and unchanged until the end of the
        // pass.
        const char* s = section.c_str();
        // Dividing by 10.0 and not 10 keeps the fraction: a stored 125 becomes 12.5.
        status.minimumSize(region, integer(s, "FontSizeMinimum", kRegionDefaults[region].minimumTenths) / 10.0);
        // font is a copy that starts from the status's own font, so the changes below count only
        // once setDisplayFont() puts it back.
        DisplayFont font = status.displayFont(region);
        font.name(text(s, "FontName", VLString("Arial")).left(beamcore::kMaxNameChars));
        font.size(integer(s, "FontSize", kRegionDefaults[region].sizeTenths) / 10.0);
        // Styles and colours are stored as signed integers; the cast restores the same 32 bits
        // even where the stored number is negative.
        font.style(uint32_t(integer(s, "TextStyle", kDefaultTextStyle)));
        font.outlineWidth(integer(s, "OutlineWidth", 1));
        font.shadowXOffset(integer(s, "ShadowXOffset", 2));
        font.shadowYOffset(integer(s, "ShadowYOffset", 2));
        font.colorText(uint32_t(integer(s, "ColorText", 0xFFFFFF)));
        font.colorBackground(uint32_t(integer(s, "ColorBackground", kDefaultPageColor)));
        font.colorShadow(uint32_t(integer(s, "ColorShadow", 0x646464)));
        font.colorOutline(uint32_t(integer(s, "ColorOutline", 0)));
        status.setDisplayFont(region, font);
    }
}

StartupLook ProjectorSettings::startupLook() const
{
    StartupLook look;
    // The default of 1 makes a port without stored options start black.
    look.blackOnly = integer("options", "StartupBlackOnly", 1) != 0;
    look.showText = integer("options", "StartupShowText", 0) != 0;
    look.text = text("options", "StartupText").left(beamcore::kMaxTextChars);
    look.showImage = integer("options", "StartupShowImage", 0) != 0;
    look.image = text("options", "StartupImage");
    look.imageMode = integer("options", "StartupImageMode", 0);
    return look;
}

bool ProjectorSettings::topMostWindow() const { return integer("options", "TopMostWindow", 0) != 0; }
bool ProjectorSettings::hideMouse() const { return integer("options", "hidemouse", 0) != 0; }
// -1 has all bits set, among them the five that the Message Filtering page shows as ticked boxes.
int32_t ProjectorSettings::messageFilter() const { return integer("options", "MessageFilter", -1); }
VLString ProjectorSettings::allowedClients() const { return text("options", "AllowedClients"); }

StoredPlacement ProjectorSettings::placement() const
{
    StoredPlacement stored;
    stored.fullScreen = integer("position", "fullscreen", 0) != 0;
    const int32_t x = integer("position", "xpos", 0);
    const int32_t y = integer("position", "ypos", 0);
    // A missing width or height reads as 0 and fails the test below, so a half-stored rectangle
    // counts as none.
    const int32_t width = integer("position", "width", 0);
    const int32_t height = integer("position", "height", 0);
    // The settings file may hold anything: a rectangle whose far corner lies beyond the
    // integer range is no window's and counts as none stored.
    const int64_t right = int64_t(x) + width;
    const int64_t bottom = int64_t(y) + height;
    // Only the upper end needs a test, since adding a positive size cannot fall below the integer
    // range. With x 2147483000 and width 1000 the sum 2147484000 is too large, and normal stays
    // empty while fullScreen and state are still returned.
    if (width > 0 && height > 0 && right <= INT32_MAX && bottom <= INT32_MAX)
        stored.normal = CRect(x, y, int32_t(right), int32_t(bottom));
    stored.state = integer("position", "state", 0);
    return stored;
}

void ProjectorSettings::storePlacement(const StoredPlacement& placement)
{
    const VLString key = registryKey("position");
    m_config.setRegistryInteger(key, VLString("fullscreen"), placement.fullScreen ? 1 : 0);
    m_config.setRegistryInteger(key, VLString("xpos"), placement.normal.left);
    m_config.setRegistryInteger(key, VLString("ypos"), placement.normal.top);
    // Stored as a size, not as a far corner; placement() adds it to the position again.
    m_config.setRegistryInteger(key, VLString("width"), placement.normal.Width());
    m_config.setRegistryInteger(key, VLString("height"), placement.normal.Height());
    // A minimised window comes back normal.
    m_config.setRegistryInteger(key, VLString("state"), placement.state == 2 ? 1 : placement.state);
}

void ProjectorSettings::storeFullScreen(bool fullScreen)
{
    // Writes this one value, so the stored rectangle and state stay as they were.
    m_config.setRegistryInteger(registryKey("position"), VLString("fullscreen"), fullScreen ? 1 : 0);
}

} // namespace projector
