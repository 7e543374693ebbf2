// The display configuration: the fonts and colours of the Presenter's lists, panes and buttons,
// the five default formats of projected content (song, bible, text, image, logo), the logo, the
// transitions of the display actions and the pane pin flags, all kept in the settings store
// group "Presenter/DisplayConfig".
#ifndef PRESENTER_MODELS_DISPLAYCONFIG_H
#define PRESENTER_MODELS_DISPLAYCONFIG_H

#include <Beamcore/displayfont.h>
#include <Beamcore/displaytransition.h>

#include <Trellis/cachedimage.h>
#include <Trellis/gfont.h>

#include <vellrt/vlstring.h>

#include <array>
#include <cstdint>

namespace util {
class VLAppConfig;
}

namespace presenter {

using Color = uint32_t;
inline constexpr Color kNoColor = 0xFFFFFFFFu;

// Format records by index: the text types of items and text objects index 0 to 2.
enum FormatIndex { kFormatSong = 0, kFormatBible = 1, kFormatText = 2, kFormatImage = 3, kFormatLogo = 4 };
inline constexpr int kFormatCount = 5;

// The transitions of the display actions.
enum ActionTransition {
    kTransitionDefault = 0, // kept and written back; nothing uses it
    kTransitionBlackout,
    kTransitionClearText,
    kTransitionLogo,
    kTransitionImages, // image, media, slide-show and web-page objects without one of their own
};
inline constexpr int kActionTransitionCount = 5;

// The default look of one kind of projected content. The font's background colour is the page
// colour, its text colour the colour of the sample text. A value type: a copy holds its own
// reference to the background image.
struct DisplayFormat {
    // "Arial" 8 pt, no style bits, outline width 1, shadow offsets 2 and 2, white text, black
    // page, shadow and outline, no image, mode 0, transition type 0 of 0 ms.
    DisplayFormat();

    Color pageColor() const noexcept { return font.colorBackground(); }

    DisplayFont font;
    CachedImageRef backgroundImage;
    int32_t backgroundImageMode = 0; // 0 stretch, 1 fit, 2 tile
    DisplayTransition transition;
};

// Threads: the window thread reads and changes it; display threads never read it (they read
// the snapshots of presenterrules.h rule 2). Every change is written to the store when it is
// made, so a crash or a kill during a service loses nothing.
class DisplayConfig {
public:
    static constexpr const char* kGroup = "Presenter/DisplayConfig";

    // Defaults, then every stored value read from store and every value written back, so
    // that the store holds them all from the first run on. Without a store: defaults only,
    // nothing is read or written.
    explicit DisplayConfig(util::VLAppConfig* store);
    DisplayConfig(const DisplayConfig&) = default;
    DisplayConfig& operator=(const DisplayConfig&) = default;

    // Every value from or to the store (true; false without a store or when a write failed).
    bool load();
    bool save();

    // Changes, each written at once; false when the write failed (the value in memory is
    // changed all the same) or the index is out of range.
    bool setFormat(int index, const DisplayFormat& format);
    bool setTransition(int which, const DisplayTransition& transition);
    bool setLogo(const vell::VLString& file);
    bool setPinned(int pane, bool pinned);
    // The logo and the formats' backgrounds that were still being prepared take their prepared
    // pictures (PicturesForDisplays::pictureSoon); nothing is written.
    void takePrepared();

    // A format record; index out of range gives the song format.
    const DisplayFormat& format(int index) const noexcept;
    const DisplayTransition& transition(int which) const noexcept;
    const CachedImageRef& logo() const noexcept { return m_logo; }
    bool pinned(int pane) const noexcept { return pane >= 0 && pane < 4 && m_pinned[size_t(pane)]; }

    // Fonts and colours of the lists, panes and buttons (read-only; edited nowhere).
    Color mainTextColor = 0xFFFFFF;
    Color mainBgColor = 0x505050;
    GFont mainFont;
    GFont headerFont;
    Color headerBgColor = 0x282828;
    GFont itemTitleFont;
    Color itemTitleBgColor = 0x800000;
    GFont sectionNumberFont;
    Color sectionNumberBgColor = 0x800000;
    vell::VLString listFace;
    double listSize = 9.0;
    std::array<int32_t, 5> listStyles{0, 0, 1, 1, 1};
    std::array<Color, 5> listTextColors{0, 0, 0xA00000, 0xA00000, 0xA00000};
    std::array<Color, 5> listBgColors{0xFFFFFF, 0xFFDCC8, 0xFFFFFF, 0xC8DCFF, 0xC8FFDC};
    vell::VLString selectionFace;
    double selectionSize = 8.0;
    std::array<int32_t, 3> selectionStyles{1, 0, 2};
    std::array<Color, 3> selectionColors{0, 0x640000, 0x006400};
    std::array<Color, 3> selectionSelectedBgColors{0xFFDCC8, 0xFFDCC8, 0xFFDCC8};
    std::array<Color, 3> selectionUnselectedBgColors{0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    int32_t thumbnailMaxWidth = 96;
    int32_t thumbnailMaxHeight = 64;
    int32_t thumbnailPadding = 2;
    vell::VLString thumbnailFace;
    double thumbnailSize = 7.0;
    int32_t thumbnailStyle = 0;
    Color thumbnailColor = 0xFFFFFF;
    Color thumbnailSelectedBgColor = 0xFFDCC8;
    Color thumbnailSelectedColor = 0;
    Color thumbnailUnselectedBgColor = 0xFFFFFF;
    std::array<Color, 8> buttonTextColors{0x787878, 0xFFFFFF, 0xC8FFFF, 0x00A0A0,
                                          0x787878, 0xFFFF00, 0xFFFFC8, 0xA0A000};
    GFont buttonFont;

private:
    util::VLAppConfig* m_store;
    std::array<DisplayFormat, kFormatCount> m_formats;
    std::array<DisplayTransition, kActionTransitionCount> m_transitions;
    CachedImageRef m_logo;
    std::array<bool, 4> m_pinned{};
};

// The defaults record of a format (the page colour differs between them).
DisplayFormat defaultFormat(int index);

} // namespace presenter

#endif
