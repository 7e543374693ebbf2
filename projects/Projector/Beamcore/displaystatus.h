/* DisplayStatus: the whole state of one projector display (what it shows, the region fonts
 * and sizes, the default transition, the page colour, the media player's state) and its
 * message form, the 69 fields every projector reply carries. A value type; one thread at a
 * time.
 *
 * Region numbers are checked here: a getter with a number outside 0..3 gives the value of a
 * cleared font (0, empty), a setter ignores it, so no number that came over the network can
 * reach outside the four regions. */
#ifndef BEAMCORE_DISPLAYSTATUS_H
#define BEAMCORE_DISPLAYSTATUS_H

#include <Beamcore/displayfont.h>
#include <Beamcore/displayregion.h>
#include <Beamcore/displaytransition.h>

#include <vellrt/vlstring.h>

#include <array>
#include <cstdint>
#include <cstdio>

namespace vell {
class VLMsg;
}

// Status flags.
inline constexpr uint32_t DS_BLACK = 0x10000;    // the display shows black
inline constexpr uint32_t DS_FROZEN = 0x20000;   // the display keeps its last picture
inline constexpr uint32_t DS_INACTIVE = 0x40000; // the display is off and shows black
// The slide show last opened could not be shown after the projector took it (its conversion
// failed); the screen shows what was around it. The projector sets it itself, until the next
// slide show opens or closes; a status sent to it (530) never changes it.
inline constexpr uint32_t DS_SHOW_FAILED = 0x80000;

// A display's size in pixels.
struct DisplaySize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const DisplaySize&) const noexcept = default;
};

class DisplayStatus {
public:
    static constexpr int kMessageFieldCount = 69;

    // Cleared, with media play state 0, volume 0 and empty media texts.
    DisplayStatus();
    DisplayStatus(const DisplayStatus&) = default;
    DisplayStatus(DisplayStatus&&) noexcept = default;
    DisplayStatus& operator=(const DisplayStatus&) = default;
    DisplayStatus& operator=(DisplayStatus&&) noexcept = default;
    ~DisplayStatus() = default;

    // Type 0, empty name and text, size 0 x 0, no flags, cleared fonts, sizes 0.0,
    // transition 0 / 0 ms, page colour 0. The media members stay.
    void clear();
    // Copies flags, transition, page colour, fonts and the current and minimum sizes; with
    // keepIdentity false also type, name, text and size; never the media members.
    void set(const DisplayStatus& other, bool keepIdentity);

    int32_t type() const noexcept { return m_type; }
    void type(int32_t value) noexcept { m_type = value; }
    const vell::VLString& name() const noexcept { return m_name; }
    void name(const vell::VLString& value) { m_name = value; }
    const vell::VLString& text() const noexcept { return m_text; }
    void text(const vell::VLString& value) { m_text = value; }
    DisplaySize size() const noexcept { return m_size; }
    void size(int32_t width, int32_t height) noexcept { m_size = {width, height}; }
    uint32_t flags() const noexcept { return m_flags; }
    void flags(uint32_t bits) noexcept { m_flags = bits; }
    beamcore::Color colorPageBackground() const noexcept { return m_colorPage; }
    void colorPageBackground(beamcore::Color color) noexcept { m_colorPage = color; }

    bool isFlagSet(uint32_t bits) const noexcept { return (m_flags & bits) == bits; }
    void setFlag(uint32_t bits, bool on) noexcept { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    void clearFlag(uint32_t bits) noexcept { setFlag(bits, false); }

    // Per region (0..3; see the header comment for other numbers).
    beamcore::Color colorText(int region) const noexcept;
    void colorText(int region, beamcore::Color color) noexcept;
    beamcore::Color colorBackground(int region) const noexcept;
    void colorBackground(int region, beamcore::Color color) noexcept;
    // False (font untouched) for a region outside 0..3.
    bool getDisplayFont(int region, DisplayFont& font) const;
    void setDisplayFont(int region, const DisplayFont& font);
    // The font of a region; a cleared font for a number outside 0..3.
    const DisplayFont& displayFont(int region) const noexcept;
    double currentSize(int region) const noexcept;
    void currentSize(int region, double points) noexcept;
    double minimumSize(int region) const noexcept;
    void minimumSize(int region, double points) noexcept;

    void getDisplayTransition(DisplayTransition& transition) const noexcept;
    void setDisplayTransition(const DisplayTransition& transition) noexcept;

    // Face and size of the region font, and bits 8 to 15 of its style from style (bold,
    // italic, shadow, outline; the alignment bits stay). firstSize is not used.
    void setFontInfo(int region, const vell::VLString& face, uint32_t style, double firstSize, double size);

    int32_t getMediaPlayState() const noexcept { return m_mediaPlayState; }
    int32_t getMediaVolume() const noexcept { return m_mediaVolume; }
    const vell::VLString& getMediaDuration() const noexcept { return m_mediaDuration; }
    const vell::VLString& getMediaPosition() const noexcept { return m_mediaPosition; }
    void setMediaState(int32_t playState, int32_t volume, const vell::VLString& duration,
                       const vell::VLString& position);

    // Appends the 69 fields of the message form (displaystatus.cpp documents them).
    void writeToMsg(vell::VLMsg& msg) const;
    // clear(), then updateFromMsg(msg).
    void readFromMsg(const vell::VLMsg& msg);
    // Applies every field of the form that the message carries, in message order; the last
    // of a number wins, other fields are skipped, numbers convert from any numeric type.
    void updateFromMsg(const vell::VLMsg& msg);

    // Prints the status, one line per item, to out.
    void dump(std::FILE* out = stdout) const;

private:
    int32_t m_type = 0;
    vell::VLString m_name;
    vell::VLString m_text;
    DisplaySize m_size;
    uint32_t m_flags = 0;
    std::array<DisplayFont, REGION_COUNT> m_fonts;
    std::array<double, REGION_COUNT> m_currentSizes{};
    std::array<double, REGION_COUNT> m_minimumSizes{};
    int32_t m_transitionType = 0;
    int32_t m_transitionDuration = 0;
    beamcore::Color m_colorPage = 0;
    int32_t m_mediaPlayState = 0;
    int32_t m_mediaVolume = 0;
    vell::VLString m_mediaDuration;
    vell::VLString m_mediaPosition;
};

#endif
