/* DisplayFont: one text style of a projector display (face, size, style and alignment bits,
 * outline, shadow and four colours) and its XML element <displayfont>. A value type; one
 * thread at a time. The desktop layer makes its drawing font from face, size and
 * getGFontStyle(). */
#ifndef BEAMCORE_DISPLAYFONT_H
#define BEAMCORE_DISPLAYFONT_H

#include <Beamcore/displaycolor.h>

#include <vellrt/vlstring.h>

#include <cstdint>

namespace vell {
class VLTextFile;
}
namespace xml {
class XmlNode;
}

// Style bits. Bits not named here are kept and written unchanged.
inline constexpr uint32_t DF_VALIGN_MIDDLE = 0x02;
inline constexpr uint32_t DF_VALIGN_BOTTOM = 0x04;
inline constexpr uint32_t DF_HALIGN_CENTER = 0x10;
inline constexpr uint32_t DF_HALIGN_RIGHT = 0x20;
inline constexpr uint32_t DF_VALIGN_MASK = 0x07;
inline constexpr uint32_t DF_HALIGN_MASK = 0x38;
inline constexpr uint32_t DF_BOLD = 0x1000;
inline constexpr uint32_t DF_ITALIC = 0x2000;
inline constexpr uint32_t DF_SHADOW = 0x4000;
inline constexpr uint32_t DF_OUTLINE = 0x8000;

class DisplayFont {
public:
    // "Arial", 10 pt, no style bits, outline width 1, shadow offsets 1 and 1, black text on
    // white, shadow 0x646464, black outline.
    DisplayFont();
    DisplayFont(const DisplayFont&) = default;
    DisplayFont(DisplayFont&&) noexcept = default;
    DisplayFont& operator=(const DisplayFont&) = default;
    DisplayFont& operator=(DisplayFont&&) noexcept = default;
    virtual ~DisplayFont() = default;

    // Every member equal (the face exactly); a size that is not a number never compares equal.
    bool operator==(const DisplayFont& other) const noexcept;
    bool operator!=(const DisplayFont& other) const noexcept { return !(*this == other); }

    // Empty face, size 0.0, every other member 0 (not the default font).
    void clear();

    const vell::VLString& name() const noexcept { return m_name; }
    void name(const vell::VLString& face) { m_name = face; }
    double size() const noexcept { return m_size; }
    void size(double points) noexcept { m_size = points; }
    uint32_t style() const noexcept { return m_style; }
    void style(uint32_t bits) noexcept { m_style = bits; }
    int32_t outlineWidth() const noexcept { return m_outlineWidth; }
    void outlineWidth(int32_t pixels) noexcept { m_outlineWidth = pixels; }
    int32_t shadowXOffset() const noexcept { return m_shadowXOffset; }
    void shadowXOffset(int32_t pixels) noexcept { m_shadowXOffset = pixels; }
    // Kept, written and read; drawing uses the x offset.
    int32_t shadowYOffset() const noexcept { return m_shadowYOffset; }
    void shadowYOffset(int32_t pixels) noexcept { m_shadowYOffset = pixels; }
    beamcore::Color colorText() const noexcept { return m_colorText; }
    void colorText(beamcore::Color color) noexcept { m_colorText = color; }
    beamcore::Color colorBackground() const noexcept { return m_colorBackground; }
    void colorBackground(beamcore::Color color) noexcept { m_colorBackground = color; }
    beamcore::Color colorShadow() const noexcept { return m_colorShadow; }
    void colorShadow(beamcore::Color color) noexcept { m_colorShadow = color; }
    beamcore::Color colorOutline() const noexcept { return m_colorOutline; }
    void colorOutline(beamcore::Color color) noexcept { m_colorOutline = color; }

    // True when every given bit is set.
    bool isStyleSet(uint32_t bits) const noexcept { return (m_style & bits) == bits; }
    void setStyle(uint32_t bits, bool on) noexcept { m_style = on ? (m_style | bits) : (m_style & ~bits); }
    void clearStyle(uint32_t bits) noexcept { setStyle(bits, false); }
    // The toolkit font's style bits: 1 bold, 2 italic.
    int getGFontStyle() const noexcept { return int((m_style >> 12) & 3); }

    // 2 right, 1 centre, 0 left. The setter clears 0x38, then sets 0x10 for 1 or 0x20 for 2.
    int hAlign() const noexcept;
    void hAlign(int value) noexcept;
    // 2 bottom, 1 middle, 0 top. The setter clears 0x07, then sets 0x02 for 1 or 0x04 for 2.
    int vAlign() const noexcept;
    void vAlign(int value) noexcept;

    // The <displayfont> element on one line, children in a fixed order, colours as "#rrggbb"
    // or "none".
    vell::VLString toXmlString() const;
    // toXmlString() as one line of the file; false when the write failed.
    bool writeToFile(vell::VLTextFile& file) const;
    // Reads the children of a <displayfont> element (names in any case, the last of a name
    // winning, missing ones leaving their member). The font is not cleared first.
    void loadFromNode(const xml::XmlNode& node);

private:
    vell::VLString m_name;
    double m_size;
    uint32_t m_style;
    int32_t m_outlineWidth;
    int32_t m_shadowXOffset;
    int32_t m_shadowYOffset;
    beamcore::Color m_colorText;
    beamcore::Color m_colorBackground;
    beamcore::Color m_colorShadow;
    beamcore::Color m_colorOutline;
};

#endif
