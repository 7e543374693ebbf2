// ListDisplayConfig: defaults, and the registry form of the list window's appearance.
#include <ListWindow/listdisplayconfig.h>

#include <algorithm>

#include <Basalt/vl_status.h>
#include <Hearth/appconfig.h>

using vell::VLString;

// Holds the colours and fonts of a list window as plain members with defaults, plus a vector of
// row styles that is never empty. load overlays the defaults with the values found in the user
// hive under the group, and save writes the same value names back, so a name changed in one must
// change in the other. Both build the names of the row style values through styleValueName.
// Drawing code asks rowFont and columnTitleFont for fonts put together from the current members,
// so a change to a member shows in the next font asked for.
ListDisplayConfig::ListDisplayConfig(const VLString& group, int styleCount, bool numberedStyles)
    : m_group(group), m_numbered(numberedStyles), m_styles(size_t(std::max(styleCount, 1)))
{
    // The song database's styles follow the kind of the searchable text: title, first line,
    // index entry.
    if (m_styles.size() >= 3 && numberedStyles) {
        // Style 0 keeps the plain defaults of ListRowStyle. Colours have blue in the high byte, so
        // 0x640000 is a dark blue and 0x006400 a dark green.
        m_styles[1].fontColor = 0x640000;
        m_styles[2].fontStyle = GFONT_ITALIC;
        m_styles[2].fontColor = 0x006400;
    }
}

// An index outside the styles falls back to style 0, which exists because the constructor makes at
// least one style even for a count of 0 or less.
const ListRowStyle& ListDisplayConfig::style(int index) const
{
    return index >= 0 && size_t(index) < m_styles.size() ? m_styles[size_t(index)] : m_styles[0];
}

// The reference is to the stored style, so a change made through it is what save writes.
ListRowStyle& ListDisplayConfig::style(int index)
{
    return index >= 0 && size_t(index) < m_styles.size() ? m_styles[size_t(index)] : m_styles[0];
}

// Face and size are shared by the row styles; the font style and colour come from the chosen one.
// Rows of different styles can therefore differ in measured width and need measuring in their own
// font.
GFont ListDisplayConfig::rowFont(int styleIndex) const
{
    const ListRowStyle& rowStyle = style(styleIndex);
    return GFont(selectionFontName, selectionFontSize, rowStyle.fontStyle, rowStyle.fontColor);
}

GFont ListDisplayConfig::columnTitleFont() const
{
    return GFont(columnTitleFontName, columnTitleFontSize, columnTitleFontStyle, columnTitleFontColor);
}

// Index 2 with base "selectionFontStyle" gives "selectionFontStyle2" when numbered, and the bare
// base otherwise.
VLString ListDisplayConfig::styleValueName(const char* base, int index) const
{
    return m_numbered ? VLString(base) + VLString::number(index) : VLString(base);
}

namespace {

// The registry integer is signed, so the colour is cast to int32_t and back; the bits stay the
// same.
DWORD readColor(const util::VLAppConfig& config, const VLString& group, const VLString& name, DWORD value)
{
    return DWORD(config.getRegistryInteger(group, name, int32_t(value), util::VLAppConfig::HiveUser));
}

} // namespace

// The present value of a member is passed as the default for its own read. A second load therefore
// keeps what the first one read where a value is missing, rather than going back to the built-in
// default.
void ListDisplayConfig::load(const util::VLAppConfig& config)
{
    using util::VLAppConfig;
    const VLString& g = m_group;
    mainFgColor = readColor(config, g, "mainFgColor", mainFgColor);
    mainBgColor = readColor(config, g, "mainBgColor", mainBgColor);
    mainFontName = config.getRegistryString(g, "mainFontName", mainFontName, VLAppConfig::HiveUser);
    mainFontSize = config.getRegistryDouble(g, "mainFontSize", mainFontSize, VLAppConfig::HiveUser);
    mainFontStyle = config.getRegistryInteger(g, "mainFontStyle", mainFontStyle, VLAppConfig::HiveUser);
    mainFontColor = readColor(config, g, "mainFontColor", mainFontColor);
    columnTitleFontName = config.getRegistryString(g, "columnTitleFontName", columnTitleFontName, VLAppConfig::HiveUser);
    columnTitleFontSize = config.getRegistryDouble(g, "columnTitleFontSize", columnTitleFontSize, VLAppConfig::HiveUser);
    columnTitleFontStyle = config.getRegistryInteger(g, "columnTitleFontStyle", columnTitleFontStyle, VLAppConfig::HiveUser);
    columnTitleFontColor = readColor(config, g, "columnTitleFontColor", columnTitleFontColor);
    columnTitleBgColor = readColor(config, g, "columnTitleBgColor", columnTitleBgColor);
    columnTitleSelectedFontColor = readColor(config, g, "columnTitleSelectedFontColor", columnTitleSelectedFontColor);
    selectionFontName = config.getRegistryString(g, "selectionFontName", selectionFontName, VLAppConfig::HiveUser);
    selectionFontSize = config.getRegistryDouble(g, "selectionFontSize", selectionFontSize, VLAppConfig::HiveUser);
    for (int i = 0; i < styleCount(); ++i) {
        ListRowStyle& s = m_styles[size_t(i)];
        s.fontStyle = config.getRegistryInteger(g, styleValueName("selectionFontStyle", i), s.fontStyle, VLAppConfig::HiveUser);
        s.fontColor = readColor(config, g, styleValueName("selectionFontColor", i), s.fontColor);
        s.selectedBgColor = readColor(config, g, styleValueName("selectionSelectedBgColor", i), s.selectedBgColor);
        s.unselectedBgColor = readColor(config, g, styleValueName("selectionUnselectedBgColor", i), s.unselectedBgColor);
    }
}

// A failed write does not stop the rest, so as much as possible is stored; the result tells only
// that something failed, not which value.
bool ListDisplayConfig::save(util::VLAppConfig& config) const
{
    using util::VLAppConfig;
    const VLString& g = m_group;
    bool ok = true;
    // Each write leaves its result in the configuration's status.
    const auto integer = [&](const VLString& name, int32_t value) {
        // The status must be read straight after its write, before the next one replaces it. Once
        // ok is false, the && keeps it false whatever later writes report.
        config.setRegistryInteger(g, name, value, VLAppConfig::HiveUser);
        ok = ok && config.status() == VL_STATUS_SUCCESS;
    };
    const auto text = [&](const VLString& name, const VLString& value) {
        config.setRegistryString(g, name, value, VLAppConfig::HiveUser);
        ok = ok && config.status() == VL_STATUS_SUCCESS;
    };
    const auto real = [&](const VLString& name, double value) {
        config.setRegistryDouble(g, name, value, VLAppConfig::HiveUser);
        ok = ok && config.status() == VL_STATUS_SUCCESS;
    };
    integer("mainFgColor", int32_t(mainFgColor));
    integer("mainBgColor", int32_t(mainBgColor));
    text("mainFontName", mainFontName);
    real("mainFontSize", mainFontSize);
    integer("mainFontStyle", mainFontStyle);
    integer("mainFontColor", int32_t(mainFontColor));
    text("columnTitleFontName", columnTitleFontName);
    real("columnTitleFontSize", columnTitleFontSize);
    integer("columnTitleFontStyle", columnTitleFontStyle);
    integer("columnTitleFontColor", int32_t(columnTitleFontColor));
    integer("columnTitleBgColor", int32_t(columnTitleBgColor));
    integer("columnTitleSelectedFontColor", int32_t(columnTitleSelectedFontColor));
    text("selectionFontName", selectionFontName);
    real("selectionFontSize", selectionFontSize);
    for (int i = 0; i < styleCount(); ++i) {
        const ListRowStyle& s = m_styles[size_t(i)];
        integer(styleValueName("selectionFontStyle", i), s.fontStyle);
        integer(styleValueName("selectionFontColor", i), int32_t(s.fontColor));
        integer(styleValueName("selectionSelectedBgColor", i), int32_t(s.selectedBgColor));
        integer(styleValueName("selectionUnselectedBgColor", i), int32_t(s.unselectedBgColor));
    }
    return ok;
}
