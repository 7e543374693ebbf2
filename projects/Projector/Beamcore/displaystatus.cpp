// The display status value, its message form and its dump.
#include "displaystatus.h"

#include <vellrt/vlmsg.h>

/* The message form, 69 fields in this order (int = signed 32-bit, uint = unsigned 32-bit,
 * double = binary64, text = string):
 *
 *   field  type    content                      field  type    content
 *   17     int     status type                  168    uint    page colour
 *   87     text    name                         173    int     media volume
 *   20     text    body text                    174    int     media play state
 *   37     int     width in pixels              164    text    media duration
 *   38     int     height in pixels             175    text    media position
 *   36     uint    flags
 *   39     int     transition type
 *   40     int     transition duration in ms
 *
 * then for each region r = 0..3 a block of 14:
 *   163 int r, 165 double current size, 26 double minimum size, 17 int r, 24 text face,
 *   41 double font size, 28/29/30/31 uint text/background/shadow/outline colour,
 *   34 int outline width, 166/167 int shadow x/y offset, 169 uint style bits.
 *
 * Reading takes the fields in message order with a current region that starts at 0: field
 * 163 sets it (a value outside 0..3 makes it 0), the block fields go to the current region,
 * the others to their members; field 17 (status type or region again) is not read back;
 * unknown fields are skipped, so a reply may carry its own fields before the form. */
namespace {

// Carries the whole state of a display: page and transition values, media values and, for each
// region, a font with its current and minimum size in parallel arrays. Writing flattens this into
// numbered message fields; reading walks the fields in order and keeps a current region, so the
// order of a region's block matters. Region accessors check the number before indexing: outside 0
// to 3 a read gives zero or a cleared font and a write is ignored. DisplayRegion::calculate()
// takes font and minimum from here and stores the size it used.
enum StatusField : uint32_t {
    // Writing and reading share these numbers, so they are the message format itself: a program
    // using a changed number no longer understands one that still uses the old.
    kType = 17, kName = 87, kText = 20, kWidth = 37, kHeight = 38, kFlags = 36,
    kTransitionType = 39, kTransitionDuration = 40, kPageColor = 168, kMediaVolume = 173,
    kMediaPlayState = 174, kMediaDuration = 164, kMediaPosition = 175,
    kRegion = 163, kCurrentSize = 165, kMinimumSize = 26, kFace = 24, kFontSize = 41,
    kColorText = 28, kColorBackground = 29, kColorShadow = 30, kColorOutline = 31,
    kOutlineWidth = 34, kShadowX = 166, kShadowY = 167, kStyle = 169,
};

// Gives displayFont() something to refer to when the region is invalid. The font is built once, on
// first use, and lives until the program ends, so the returned reference does not dangle.
const DisplayFont& clearedFont()
{
    static const DisplayFont font = [] {
        DisplayFont f;
        f.clear();
        return f;
    }();
    return font;
}

} // namespace

DisplayStatus::DisplayStatus() { clear(); }

// The four media values are not reset here; setMediaState() and updateFromMsg() write them.
void DisplayStatus::clear()
{
    m_type = 0;
    m_name.clear();
    m_text.clear();
    m_size = {};
    m_flags = 0;
    for (DisplayFont& font : m_fonts)
        font.clear();
    m_currentSizes.fill(0.0);
    m_minimumSizes.fill(0.0);
    m_transitionType = 0;
    m_transitionDuration = 0;
    m_colorPage = 0;
}

// With keepIdentity the type, name, text and size of this status stay, and only its look is taken
// over: flags, transition, page colour, fonts and sizes. The media values are not copied in either
// case.
void DisplayStatus::set(const DisplayStatus& other, bool keepIdentity)
{
    if (this == &other)
        return;
    if (!keepIdentity) {
        m_type = other.m_type;
        m_name = other.m_name;
        m_text = other.m_text;
        m_size = other.m_size;
    }
    m_flags = other.m_flags;
    m_transitionType = other.m_transitionType;
    m_transitionDuration = other.m_transitionDuration;
    m_colorPage = other.m_colorPage;
    m_fonts = other.m_fonts;
    m_currentSizes = other.m_currentSizes;
    m_minimumSizes = other.m_minimumSizes;
}

// Goes through displayFont(), so an invalid region reads as colour 0.
beamcore::Color DisplayStatus::colorText(int region) const noexcept { return displayFont(region).colorText(); }

void DisplayStatus::colorText(int region, beamcore::Color color) noexcept
{
    if (DisplayRegion::isValid(region))
        m_fonts[region].colorText(color);
}

beamcore::Color DisplayStatus::colorBackground(int region) const noexcept
{
    return displayFont(region).colorBackground();
}

void DisplayStatus::colorBackground(int region, beamcore::Color color) noexcept
{
    if (DisplayRegion::isValid(region))
        m_fonts[region].colorBackground(color);
}

bool DisplayStatus::getDisplayFont(int region, DisplayFont& font) const
{
    // On false the caller's font is left as it was.
    if (!DisplayRegion::isValid(region))
        return false;
    font = m_fonts[region];
    return true;
}

void DisplayStatus::setDisplayFont(int region, const DisplayFont& font)
{
    if (DisplayRegion::isValid(region))
        m_fonts[region] = font;
}

const DisplayFont& DisplayStatus::displayFont(int region) const noexcept
{
    // The reference is to the stored font, so it shows later changes to that region and must not
    // outlive this status. getDisplayFont() gives a copy instead.
    return DisplayRegion::isValid(region) ? m_fonts[region] : clearedFont();
}

double DisplayStatus::currentSize(int region) const noexcept
{
    return DisplayRegion::isValid(region) ? m_currentSizes[region] : 0.0;
}

void DisplayStatus::currentSize(int region, double points) noexcept
{
    // This changes neither the region's font nor its minimum, so DisplayRegion::calculate() can
    // store its result here while still holding a reference to the font.
    if (DisplayRegion::isValid(region))
        m_currentSizes[region] = points;
}

double DisplayStatus::minimumSize(int region) const noexcept
{
    return DisplayRegion::isValid(region) ? m_minimumSizes[region] : 0.0;
}

void DisplayStatus::minimumSize(int region, double points) noexcept
{
    if (DisplayRegion::isValid(region))
        m_minimumSizes[region] = points;
}

void DisplayStatus::getDisplayTransition(DisplayTransition& transition) const noexcept
{
    transition.type(m_transitionType);
    transition.duration(m_transitionDuration);
}

void DisplayStatus::setDisplayTransition(const DisplayTransition& transition) noexcept
{
    m_transitionType = transition.type();
    m_transitionDuration = transition.duration();
}

void DisplayStatus::setFontInfo(int region, const vell::VLString& face, uint32_t style, double /*firstSize*/,
                                double size)
{
    if (!DisplayRegion::isValid(region))
        return;
    DisplayFont& font = m_fonts[region];
    font.name(face);
    font.size(size);
    // Only bits 8 to 15, where bold, italic, shadow and outline lie, come from the argument;
    // alignment and all other bits stay. An old style of 0x5012 with an argument of 0x3021 gives
    // 0x3012: italic is added, shadow goes, and the centre and middle alignment are kept.
    font.style((font.style() & ~0xFF00u) | (style & 0xFF00u));
}

void DisplayStatus::setMediaState(int32_t playState, int32_t volume, const vell::VLString& duration,
                                  const vell::VLString& position)
{
    // All four values are replaced together and stored as given, without a range check or any
    // parsing of the two texts.
    m_mediaPlayState = playState;
    m_mediaVolume = volume;
    m_mediaDuration = duration;
    m_mediaPosition = position;
}

void DisplayStatus::writeToMsg(vell::VLMsg& msg) const
{
    // The fields already in the message are counted in, since the form is appended to them and
    // does not replace them.
    msg.reserve(msg.getFieldCount() + kMessageFieldCount);
    msg.add(kType, m_type);
    msg.add(kName, m_name);
    msg.add(kText, m_text);
    msg.add(kWidth, m_size.width);
    msg.add(kHeight, m_size.height);
    msg.add(kFlags, m_flags);
    msg.add(kTransitionType, m_transitionType);
    msg.add(kTransitionDuration, m_transitionDuration);
    msg.add(kPageColor, m_colorPage);
    msg.add(kMediaVolume, m_mediaVolume);
    msg.add(kMediaPlayState, m_mediaPlayState);
    msg.add(kMediaDuration, m_mediaDuration);
    msg.add(kMediaPosition, m_mediaPosition);
    // Thirteen fields stand before this loop and each pass adds 14, so 13 + 4 * 14 gives the 69 of
    // the form. A field added here or above must be counted in kMessageFieldCount too.
    for (int r = 0; r < REGION_COUNT; ++r) {
        const DisplayFont& font = m_fonts[r];
        // The region number has to open its block: the reader assigns the following fields to the
        // region named last, so a font field sent before it would land in the previous region.
        msg.add(kRegion, int32_t(r));
        msg.add(kCurrentSize, m_currentSizes[r]);
        msg.add(kMinimumSize, m_minimumSizes[r]);
        // Number 17 appears here a second time with another meaning, the region. The reader can
        // skip it because field 163 has already named the region.
        msg.add(kType, int32_t(r));
        msg.add(kFace, font.name());
        msg.add(kFontSize, font.size());
        // Colours travel as plain numbers and not as text, so kColorNone passes through as
        // 0xFFFFFFFF.
        msg.add(kColorText, font.colorText());
        msg.add(kColorBackground, font.colorBackground());
        msg.add(kColorShadow, font.colorShadow());
        msg.add(kColorOutline, font.colorOutline());
        msg.add(kOutlineWidth, font.outlineWidth());
        msg.add(kShadowX, font.shadowXOffset());
        msg.add(kShadowY, font.shadowYOffset());
        msg.add(kStyle, font.style());
    }
}

void DisplayStatus::readFromMsg(const vell::VLMsg& msg)
{
    // Clearing first makes fields that the message lacks read as zero or empty, apart from the
    // media values, which clear() leaves alone. updateFromMsg() by itself keeps the earlier values
    // and so suits a message with just some of the fields.
    clear();
    updateFromMsg(msg);
}

void DisplayStatus::updateFromMsg(const vell::VLMsg& msg)
{
    // Block fields that come before the first field 163 go to region 0, the Body.
    int region = 0;
    for (const vell::VLMsgField& field : msg) {
        const vell::VLValue& v = field.value;
        // Taken anew for each field, because the field before may have switched the region. The
        // index needs no check here: region starts at 0 and the case below admits only valid
        // numbers.
        DisplayFont& font = m_fonts[region];
        switch (field.number) {
        case kRegion: {
            const int32_t value = v.toInt();
            // The check must come before the number is kept, since it indexes the fonts and both
            // size arrays from the next field on. After a 7, for example, a face name goes to the
            // Body.
            region = DisplayRegion::isValid(value) ? value : 0;
            break;
        }
        case kFace: font.name(v.toString()); break;
        case kFontSize: font.size(v.toDouble()); break;
        case kColorText: font.colorText(v.toUInt()); break;
        case kColorBackground: font.colorBackground(v.toUInt()); break;
        case kColorShadow: font.colorShadow(v.toUInt()); break;
        case kColorOutline: font.colorOutline(v.toUInt()); break;
        case kOutlineWidth: font.outlineWidth(v.toInt()); break;
        case kShadowX: font.shadowXOffset(v.toInt()); break;
        case kShadowY: font.shadowYOffset(v.toInt()); break;
        case kStyle: font.style(v.toUInt()); break;
        // The current and minimum sizes are kept beside the fonts, not in them, so they are
        // indexed by the region directly.
        case kCurrentSize: m_currentSizes[region] = v.toDouble(); break;
        case kMinimumSize: m_minimumSizes[region] = v.toDouble(); break;
        case kName: m_name = v.toString(); break;
        case kText: m_text = v.toString(); break;
        case kWidth: m_size.width = v.toInt(); break;
        case kHeight: m_size.height = v.toInt(); break;
        case kFlags: m_flags = v.toUInt(); break;
        case kTransitionType: m_transitionType = v.toInt(); break;
        case kTransitionDuration: m_transitionDuration = v.toInt(); break;
        case kPageColor: m_colorPage = v.toUInt(); break;
        case kMediaVolume: m_mediaVolume = v.toInt(); break;
        case kMediaPlayState: m_mediaPlayState = v.toInt(); break;
        case kMediaDuration: m_mediaDuration = v.toString(); break;
        case kMediaPosition: m_mediaPosition = v.toString(); break;
        default: break; // the status type (17) and fields of the carrying message
        }
    }
}

// Writes to a stream that the caller opens and closes. Minimum sizes, style bits and media values
// are not printed.
void DisplayStatus::dump(std::FILE* out) const
{
    // Both helpers return a temporary that lives until the end of the whole fprintf statement, so
    // the c_str() pointers below are valid during the call. Keeping such a pointer for a later
    // statement would leave it dangling.
    auto text = [](const vell::VLString& s) { return s.toUtf8(); };
    auto color = [](beamcore::Color c) { return beamcore::colorToText(c).toUtf8(); };
    std::fprintf(out, "             Name: %s\n", text(m_name).c_str());
    std::fprintf(out, "             Type: %d\n", int(m_type));
    std::fprintf(out, "             Text: %s\n", text(m_text).c_str());
    std::fprintf(out, "             Size: %d x %d\n", int(m_size.width), int(m_size.height));
    std::fprintf(out, "            Flags: %08x\n", unsigned(m_flags));
    std::fprintf(out, "       Transition: %d (%d ms)\n", int(m_transitionType), int(m_transitionDuration));
    std::fprintf(out, " Background Color: %s\n", color(m_colorPage).c_str());
    for (int r = 0; r < REGION_COUNT; ++r) {
        const DisplayFont& font = m_fonts[r];
        std::fprintf(out, "           Region: %s\n", text(DisplayRegion::name(r)).c_str());
        // The font's size is printed with one decimal and the current size as a whole number, so a
        // fit at 23.6 points shows as 24pt.
        std::fprintf(out, "               Font: %s in %.1fpt (current %.0fpt)\n", text(font.name()).c_str(),
                     font.size(), m_currentSizes[r]);
        std::fprintf(out, "         Text Color: %s\n", color(font.colorText()).c_str());
        std::fprintf(out, "   Background Color: %s\n", color(font.colorBackground()).c_str());
        std::fprintf(out, "       Shadow Color: %s\n", color(font.colorShadow()).c_str());
        std::fprintf(out, "      Outline Color: %s\n", color(font.colorOutline()).c_str());
        std::fprintf(out, "      Outline Width: %d\n", int(font.outlineWidth()));
        std::fprintf(out, "    Shadow X Offset: %d\n", int(font.shadowXOffset()));
        std::fprintf(out, "    Shadow Y Offset: %d\n", int(font.shadowYOffset()));
    }
}
