// The display configuration: defaults, and one list of every stored value that both reading and
// writing walk, so the two can never disagree on a name.
#include <Presenter/models/displayconfig.h>

#include <Presenter/models/picturesfordisplays.h>
#include <Presenter/presenterrules.h>

#include <Hearth/appconfig.h>

#include <cstdio>

using vell::VLString;

namespace presenter {

namespace {

// Holds the display settings in memory and moves them to and from the settings store. The exchange
// functions name each value once and hand it to an io object: a Reader replaces the value with the
// stored one, a Writer stores it. Construction sets defaults, loads over them and saves the
// result. After that each setter changes memory first and then writes just its own part through
// the same functions, so a single change and a full save use the same keys.
constexpr const char* kFormatPrefixes[kFormatCount] = {"formatSong", "formatBible", "formatText", "formatImage",
                                                       "formatLogo"};
// Indexed like kFormatPrefixes and FormatIndex, so the three must keep one order.
constexpr Color kFormatPageColors[kFormatCount] = {0xA00000, 0x00A000, 0x000064, 0, 0};
constexpr const char* kTransitionPrefixes[kActionTransitionCount] = {
    "transitiondefault", "transitionblackout", "transitioncleartext", "transitionlogo", "transitionImages"};
// Type and duration in milliseconds, in the order of ActionTransition: blackout, at index 1, has
// type 1 and lasts 5000 ms.
const DisplayTransition kTransitionDefaults[kActionTransitionCount] = {{0, 0}, {1, 5000}, {1, 1000}, {1, 2000},
                                                                       {1, 2000}};
constexpr const char* kLogoDefault = "SampleLogo.png";

// Joins prefix and suffix with nothing between: "formatSong" and "FontSize" give
// "formatSongFontSize". Changing either part orphans the values already stored under the old key.
VLString name(const char* prefix, const char* suffix) { return VLString(prefix) + suffix; }

VLString indexed(const char* base, int index)
{
    // Room for the base, the digits and the closing null; a longer text would be cut by snprintf
    // and could make two keys equal. "panelFixed" with 2 gives "panelFixed2".
    char text[64];
    std::snprintf(text, sizeof text, "%s%d", base, index);
    return VLString(text);
}

// Reads every value with the member's current value as default.
struct Reader {
    const util::VLAppConfig& store;
    // Reader and Writer offer the same member functions with the same parameters, because the
    // exchange templates are compiled against both. They must also agree on group and hive, or a
    // saved value would not be found again.
    void integer(const VLString& key, int32_t& value)
    {
        value = store.getRegistryInteger(DisplayConfig::kGroup, key, value, util::VLAppConfig::HiveUser);
    }
    void color(const VLString& key, Color& value)
    {
        // The store has only signed integers. The casts keep all 32 bits, so kNoColor travels as
        // -1 and comes back unchanged.
        value = static_cast<Color>(store.getRegistryInteger(DisplayConfig::kGroup, key, static_cast<int32_t>(value),
                                                            util::VLAppConfig::HiveUser));
    }
    void real(const VLString& key, double& value)
    {
        value = store.getRegistryDouble(DisplayConfig::kGroup, key, value, util::VLAppConfig::HiveUser);
    }
    void text(const VLString& key, VLString& value)
    {
        value = store.getRegistryString(DisplayConfig::kGroup, key, value, util::VLAppConfig::HiveUser);
    }
    // An image by its file name; an empty name gives none.
    void image(const VLString& key, CachedImageRef& value)
    {
        // The current picture's name is the fallback, so a missing entry keeps the picture, while
        // a stored empty name removes it.
        VLString file = value ? value->filename() : VLString();
        text(key, file);
        // The picture may still be in preparation here; takePrepared() later swaps in the finished
        // one.
        value = file.isEmpty() ? nullptr : PicturesForDisplays::pictureSoon(file);
    }
};

// Writes every value; remembers whether a write failed.
struct Writer {
    util::VLAppConfig& store;
    bool failed = false;
    // Must run after each write, since it looks at the store's status at that moment. Once set,
    // the flag stays set, so a later success cannot hide an earlier failure, and the remaining
    // values are still written.
    void check() { failed = failed || store.status() != VL_STATUS_SUCCESS; }
    // The value is not changed; the reference is non-const only to match Reader.
    void integer(const VLString& key, int32_t& value)
    {
        store.setRegistryInteger(DisplayConfig::kGroup, key, value, util::VLAppConfig::HiveUser);
        check();
    }
    void color(const VLString& key, Color& value)
    {
        store.setRegistryInteger(DisplayConfig::kGroup, key, static_cast<int32_t>(value), util::VLAppConfig::HiveUser);
        check();
    }
    void real(const VLString& key, double& value)
    {
        store.setRegistryDouble(DisplayConfig::kGroup, key, value, util::VLAppConfig::HiveUser);
        check();
    }
    void text(const VLString& key, VLString& value)
    {
        store.setRegistryString(DisplayConfig::kGroup, key, value, util::VLAppConfig::HiveUser);
        check();
    }
    void image(const VLString& key, CachedImageRef& value)
    {
        // Only the name is stored, never the picture; no picture is stored as an empty name.
        VLString file = value ? value->filename() : VLString();
        text(key, file);
    }
};

// The font is reached through getters and setters, so its parts are copied out, exchanged and put
// back. With a Writer the same values return and the font stays as it was.
template <class Io>
void exchangeFont(Io& io, const char* prefix, GFont& font)
{
    VLString face = font.name();
    double size = font.size();
    int32_t style = font.style();
    Color color = font.color();
    io.text(name(prefix, "FontName"), face);
    io.real(name(prefix, "FontSize"), size);
    io.integer(name(prefix, "FontStyle"), style);
    io.color(name(prefix, "FontColor"), color);
    font.name(face);
    font.size(size);
    font.style(style);
    font.color(color);
}

template <class Io>
void exchangeTransition(Io& io, const char* prefix, DisplayTransition& transition)
{
    int32_t type = transition.type();
    int32_t duration = transition.duration();
    io.integer(name(prefix, "TransitionType"), type);
    io.integer(name(prefix, "TransitionDuration"), duration);
    // Rebuilt from both parts after both were exchanged; with a Writer this gives an equal
    // transition.
    transition = DisplayTransition(type, duration);
}

// Works like exchangeFont on the richer DisplayFont, then adds the format's transition and
// background. The keys differ in part: the style is kept under "Style" here, under "FontStyle"
// there.
template <class Io>
void exchangeFormat(Io& io, const char* prefix, DisplayFormat& format)
{
    DisplayFont& font = format.font;
    VLString face = font.name();
    double size = font.size();
    // The font's style is unsigned and the store's integers are signed, hence the cast here and
    // the one back below.
    int32_t style = static_cast<int32_t>(font.style());
    int32_t outline = font.outlineWidth(), shadowX = font.shadowXOffset(), shadowY = font.shadowYOffset();
    Color text = font.colorText(), background = font.colorBackground(), shadow = font.colorShadow(),
          outlineColor = font.colorOutline();
    io.text(name(prefix, "FontName"), face);
    io.real(name(prefix, "FontSize"), size);
    io.integer(name(prefix, "Style"), style);
    io.integer(name(prefix, "OutlineWidth"), outline);
    io.integer(name(prefix, "ShadowXOffset"), shadowX);
    io.integer(name(prefix, "ShadowYOffset"), shadowY);
    io.color(name(prefix, "TextColor"), text);
    io.color(name(prefix, "BackgroundColor"), background);
    io.color(name(prefix, "ShadowColor"), shadow);
    io.color(name(prefix, "OutlineColor"), outlineColor);
    font.name(face);
    font.size(size);
    font.style(static_cast<uint32_t>(style));
    font.outlineWidth(outline);
    font.shadowXOffset(shadowX);
    font.shadowYOffset(shadowY);
    font.colorText(text);
    font.colorBackground(background);
    font.colorShadow(shadow);
    font.colorOutline(outlineColor);
    // Shares the format's prefix, so the song format's type is kept under
    // "formatSongTransitionType".
    exchangeTransition(io, prefix, format.transition);
    io.image(name(prefix, "BgImage"), format.backgroundImage);
    io.integer(name(prefix, "BgImageMode"), format.backgroundImageMode);
}

} // namespace

DisplayFormat::DisplayFormat()
{
    font.name(VLString("Arial"));
    font.size(8.0);
    font.style(0);
    font.outlineWidth(1);
    font.shadowXOffset(2);
    font.shadowYOffset(2);
    font.colorText(0xFFFFFF);
    font.colorBackground(0);
    font.colorShadow(0);
    font.colorOutline(0);
}

// Starts from the plain DisplayFormat and changes only size and page colour. Index 1 gives 36 pt
// on 0x00A000; an index out of range, such as 5, gets the song colour 0xA00000.
DisplayFormat defaultFormat(int index)
{
    DisplayFormat format;
    format.font.size(36.0);
    format.font.colorBackground(kFormatPageColors[index >= 0 && index < kFormatCount ? index : 0]);
    return format;
}

DisplayConfig::DisplayConfig(util::VLAppConfig* store)
    : mainFont(VLString("Arial"), 8.0, 0, 0xFFFFFF),
      headerFont(VLString("Arial"), 8.0, 0, 0xFFFFFF),
      itemTitleFont(VLString("Arial"), 10.0, 0, 0xFFFFFF),
      sectionNumberFont(VLString("Arial"), 9.0, 1, 0xC800C8),
      listFace("Arial"),
      selectionFace("Arial"),
      thumbnailFace("Arial"),
      buttonFont(VLString("Arial"), 7.0, 0, 0),
      m_store(store)
{
    // Formats, transitions and logo must have their defaults before load(), which falls back on
    // whatever the members hold.
    for (int i = 0; i < kFormatCount; ++i)
        m_formats[size_t(i)] = defaultFormat(i);
    for (int i = 0; i < kActionTransitionCount; ++i)
        m_transitions[size_t(i)] = kTransitionDefaults[i];
    if (m_store != nullptr) {
        const VLString logo = m_store->getResourceFile(VLString(kLogoDefault));
        m_logo = logo.isEmpty() ? nullptr : PicturesForDisplays::pictureSoon(logo);
        // Load must come before save: the other way round, the defaults would overwrite what the
        // user has stored.
        load();
        save();
    }
}

// The one list behind load() and save(). The private members come in as references because this is
// no member function; the public ones are reached through c. A new setting needs its line here, or
// it is neither read nor saved.
template <class Io>
static void exchangeAll(Io& io, DisplayConfig& c, std::array<DisplayFormat, kFormatCount>& formats,
                        std::array<DisplayTransition, kActionTransitionCount>& transitions, CachedImageRef& logo,
                        std::array<bool, 4>& pinned)
{
    io.color(VLString("mainFgColor"), c.mainTextColor);
    io.color(VLString("mainBgColor"), c.mainBgColor);
    exchangeFont(io, "main", c.mainFont);
    exchangeFont(io, "header", c.headerFont);
    io.color(VLString("headerBgColor"), c.headerBgColor);
    exchangeFont(io, "currentItemTitle", c.itemTitleFont);
    io.color(VLString("currentItemTitleBgColor"), c.itemTitleBgColor);
    exchangeFont(io, "currentItemNumber", c.sectionNumberFont);
    io.color(VLString("currentItemNumberBgColor"), c.sectionNumberBgColor);
    io.text(VLString("currentItemFontName"), c.listFace);
    io.real(VLString("currentItemFontSize"), c.listSize);
    // The loop bounds here and below must match the sizes of the arrays in the header. A longer
    // array would leave its last entries out of the store.
    for (int i = 0; i < 5; ++i)
        io.integer(indexed("currentItemFontStyle", i), c.listStyles[size_t(i)]);
    for (int i = 0; i < 5; ++i)
        io.color(indexed("currentItemTextColor", i), c.listTextColors[size_t(i)]);
    for (int i = 0; i < 5; ++i)
        io.color(indexed("currentItemBgColor", i), c.listBgColors[size_t(i)]);
    io.text(VLString("selectionFontName"), c.selectionFace);
    io.real(VLString("selectionFontSize"), c.selectionSize);
    for (int i = 0; i < 3; ++i)
        io.integer(indexed("selectionFontStyle", i), c.selectionStyles[size_t(i)]);
    for (int i = 0; i < 3; ++i)
        io.color(indexed("selectionFontColor", i), c.selectionColors[size_t(i)]);
    for (int i = 0; i < 3; ++i)
        io.color(indexed("selectionSelectedBgColor", i), c.selectionSelectedBgColors[size_t(i)]);
    for (int i = 0; i < 3; ++i)
        io.color(indexed("selectionUnselectedBgColor", i), c.selectionUnselectedBgColors[size_t(i)]);
    io.integer(VLString("thumbnailMaxWidth"), c.thumbnailMaxWidth);
    io.integer(VLString("thumbnailMaxHeight"), c.thumbnailMaxHeight);
    io.integer(VLString("thumbnailPadding"), c.thumbnailPadding);
    io.text(VLString("thumbnailFontName"), c.thumbnailFace);
    io.real(VLString("thumbnailFontSize"), c.thumbnailSize);
    io.integer(VLString("thumbnailFontStyle"), c.thumbnailStyle);
    io.color(VLString("thumbnailFontColor"), c.thumbnailColor);
    io.color(VLString("thumbnailSelectedBgColor"), c.thumbnailSelectedBgColor);
    io.color(VLString("thumbnailSelectedFontColor"), c.thumbnailSelectedColor);
    io.color(VLString("thumbnailUnselectedBgColor"), c.thumbnailUnselectedBgColor);
    // In the order of buttonTextColors: four states of an unselected button, then the same four
    // for a selected one.
    static constexpr const char* kButtonColors[8] = {
        "buttonTextDisabled",         "buttonTextNormal",         "buttonTextOver",         "buttonTextPressed",
        "buttonTextSelectedDisabled", "buttonTextSelectedNormal", "buttonTextSelectedOver", "buttonTextSelectedPressed"};
    for (int i = 0; i < 8; ++i)
        io.color(VLString(kButtonColors[i]), c.buttonTextColors[size_t(i)]);
    exchangeFont(io, "buttonText", c.buttonFont);
    for (int i = 0; i < kFormatCount; ++i)
        exchangeFormat(io, kFormatPrefixes[i], formats[size_t(i)]);
    for (int i = 0; i < 4; ++i) {
        // Flags are stored as 1 or 0, but any stored number other than 0 reads as pinned.
        int32_t value = pinned[size_t(i)] ? 1 : 0;
        io.integer(indexed("panelFixed", i), value);
        pinned[size_t(i)] = value != 0;
    }
    io.image(VLString("logo"), logo);
    for (int i = 0; i < kActionTransitionCount; ++i)
        exchangeTransition(io, kTransitionPrefixes[i], transitions[size_t(i)]);
}

// A value missing from the store keeps what is in memory, so calling this again does not bring
// back the defaults. With a store the result is true however many values were missing.
bool DisplayConfig::load()
{
    if (m_store == nullptr)
        return false;
    Reader reader{*m_store};
    exchangeAll(reader, *this, m_formats, m_transitions, m_logo, m_pinned);
    return true;
}

// Goes through the whole list even after a failed write and reports the failure at the end.
bool DisplayConfig::save()
{
    if (m_store == nullptr)
        return false;
    Writer writer{*m_store};
    exchangeAll(writer, *this, m_formats, m_transitions, m_logo, m_pinned);
    return !writer.failed;
}

const DisplayFormat& DisplayConfig::format(int index) const noexcept
{
    // The result refers into this object, so it shows later changes and must not outlive the
    // configuration.
    return m_formats[size_t(index >= 0 && index < kFormatCount ? index : 0)];
}

const DisplayTransition& DisplayConfig::transition(int which) const noexcept
{
    // An index out of range gives the default transition, index 0.
    return m_transitions[size_t(which >= 0 && which < kActionTransitionCount ? which : 0)];
}

bool DisplayConfig::setFormat(int index, const DisplayFormat& format)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // Checked before anything changes, so a bad index leaves both memory and store alone.
    if (index < 0 || index >= kFormatCount)
        return false;
    m_formats[size_t(index)] = format;
    // Without a store the change in memory is the whole job and counts as success.
    if (m_store == nullptr)
        return true;
    Writer writer{*m_store};
    // Writes this format's keys only, passing the stored member because the exchange needs an
    // object it may assign to.
    exchangeFormat(writer, kFormatPrefixes[index], m_formats[size_t(index)]);
    return !writer.failed;
}

bool DisplayConfig::setTransition(int which, const DisplayTransition& transition)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (which < 0 || which >= kActionTransitionCount)
        return false;
    m_transitions[size_t(which)] = transition;
    if (m_store == nullptr)
        return true;
    Writer writer{*m_store};
    exchangeTransition(writer, kTransitionPrefixes[which], m_transitions[size_t(which)]);
    return !writer.failed;
}

bool DisplayConfig::setLogo(const VLString& file)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // An empty name removes the logo, and the empty name is then stored, so it stays removed at
    // the next start.
    m_logo = file.isEmpty() ? nullptr : PicturesForDisplays::pictureSoon(file);
    if (m_store == nullptr)
        return true;
    Writer writer{*m_store};
    // Uses the key that exchangeAll reads. What is stored is the name the picture reports, not the
    // argument itself.
    writer.image(VLString("logo"), m_logo);
    return !writer.failed;
}

void DisplayConfig::takePrepared()
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // Backgrounds and logo are the only pictures kept here, so nothing else needs exchanging.
    for (DisplayFormat& format : m_formats)
        format.backgroundImage = theImageMgr.current(format.backgroundImage);
    m_logo = theImageMgr.current(m_logo);
}

bool DisplayConfig::setPinned(int pane, bool pinned)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (pane < 0 || pane >= 4)
        return false;
    m_pinned[size_t(pane)] = pinned;
    if (m_store == nullptr)
        return true;
    Writer writer{*m_store};
    // Same key and same 1 or 0 as in exchangeAll; a named variable is needed because the Writer
    // takes a reference.
    int32_t value = pinned ? 1 : 0;
    writer.integer(indexed("panelFixed", pane), value);
    return !writer.failed;
}

} // namespace presenter
