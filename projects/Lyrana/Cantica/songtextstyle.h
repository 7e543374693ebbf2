// SongTextStyle: the font, size range, colour and indent of one kind of text in a song display
// (the 20 styles of a display profile), its registry and XML forms, and SongChordSet and
// SongDisplaySettings, the two small records that travel with a profile.
#ifndef CANTICA_SONGTEXTSTYLE_H
#define CANTICA_SONGTEXTSTYLE_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <cstdint>

class GFont;

namespace xml {
class XmlNode;
}

namespace cantica {

// Style numbers of a profile; 1 to 8 follow the section types.
enum TextStyleNumber : int {
    kStyleDefault = 0,
    kStyleVerse = 1,
    kStyleChorus = 2,
    kStyleBridge = 3,
    kStylePreChorus = 4,
    kStyleTag = 5,
    kStyleIntro = 6,
    kStyleEnding = 7,
    kStyleMisc = 8,
    kStyleChord = 9,
    kStyleInstruction = 10,
    kStyleNumber = 11,
    kStyleReference = 12,
    kStyleCopyright = 13,
    kStylePageNo = 14,
    kStyleSongInfo = 15,
    kStyleSectionInfoTitle = 16,
    kStyleSectionInfoValue = 17,
    kStyleBookIndexEntry = 18,
    kStyleBookTitleEntry = 19,
    kStyleCount = 20,
};

// Style bits, the same as the toolkit's font style bits.
inline constexpr int kStyleBold = 1;
inline constexpr int kStyleItalic = 2;

/* A plain value. Registry form (per-user hive, in a group under the registry root):
 *   "FontName" text "Arial", "FontPtSize" double 12.0, "FontMinPtSize" double 6.0,
 *   "FontMaxPtSize" double 24.0, "FontStyle" integer 0, "FontColor" integer 0, "Indent" 0.
 * XML form: one line per value, three tabs, <Name>value</Name>, a line feed, in the order
 *   FontName, FontPtSize, FontMinPtSize, FontMaxPtSize (doubles in their shortest exact
 *   form, never with the locale's decimal separator), FontColor ("#rrggbb"), Indent,
 *   Bold and Italic (1 or 0). */
class SongTextStyle {
public:
    SongTextStyle() = default;

    const vell::VLString& face() const noexcept { return m_face; }
    void face(const vell::VLString& face) { m_face = face; }
    double pointSize() const noexcept { return m_pointSize; }
    void pointSize(double points) noexcept { m_pointSize = points; }
    double minPointSize() const noexcept { return m_minPointSize; }
    void minPointSize(double points) noexcept { m_minPointSize = points; }
    double maxPointSize() const noexcept { return m_maxPointSize; }
    void maxPointSize(double points) noexcept { m_maxPointSize = points; }
    int styleBits() const noexcept { return m_styleBits; }
    void styleBits(int bits) noexcept { m_styleBits = bits; }
    uint32_t color() const noexcept { return m_color; }
    void color(uint32_t color) noexcept { m_color = color; }
    // In steps of four spaces.
    int indent() const noexcept { return m_indent; }
    void indent(int steps) noexcept { m_indent = steps; }

    // The point size times scale, raised to the minimum, then lowered to the maximum (so the
    // maximum wins when the minimum exceeds it).
    double fontSize(double scale) const noexcept;
    // GFont(face, fontSize(scale), style bits, colour); defined by the CanticaUi library.
    GFont font(double scale) const;

    // "Default", "Verse" ... "BookTitleEntry" for 0 to 19, empty for any other number.
    static vell::VLString getStyleName(int style);
    // The number of a style name compared without regard to case; 0 (Default) when unknown.
    static int getStyleType(const vell::VLString& name);

    // Registry form through theAppConfig, per-user hive, in group.
    void loadFromRegistry(const vell::VLString& group);
    void saveToRegistry(const vell::VLString& group) const;

    // Every value of the XML form.
    vell::VLString saveToText() const;
    // Only what differs from base: each of the first six values when it differs, Bold and
    // Italic together when the style bits differ; empty when nothing differs.
    vell::VLString saveToText(const SongTextStyle& base) const;
    // Reads each child element that is present and keeps the member otherwise. Bold and
    // Italic set their bit when their number is not 0 and clear it when it is, so that a
    // style that differs from a bold Default by not being bold reads back as it was written.
    void loadFromXml(const xml::XmlNode* element);

    bool operator==(const SongTextStyle& other) const = default;

private:
    vell::VLString m_face = "Arial";
    double m_pointSize = 12.0;
    double m_minPointSize = 6.0;
    double m_maxPointSize = 24.0;
    int m_styleBits = 0;
    uint32_t m_color = 0;
    int m_indent = 0;
};

// The names of the 12 notes (0 = C) as they are written in one key.
class SongChordSet {
public:
    SongChordSet() = default;
    explicit SongChordSet(vell::VLStringArray names) : m_names(std::move(names)) {}

    int size() const noexcept { return m_names.size(); }
    // Empty for a note the set has no name for.
    vell::VLString name(int note) const;
    // Grows the set to hold note.
    void setName(int note, const vell::VLString& name);
    const vell::VLStringArray& names() const noexcept { return m_names; }

    bool operator==(const SongChordSet& other) const { return m_names == other.m_names; }

private:
    vell::VLStringArray m_names;
};

// The per-song choices a song is laid out with. Plain record, all 0 by default.
class SongDisplaySettings {
public:
    int transpose() const noexcept { return m_transpose; }
    void transpose(int semitones) noexcept { m_transpose = semitones; }
    int capoPosition() const noexcept { return m_capoPosition; }
    void capoPosition(int fret) noexcept { m_capoPosition = fret; }
    int localTranspose() const noexcept { return m_localTranspose; }
    void localTranspose(int semitones) noexcept { m_localTranspose = semitones; }
    // Section target bits the display serves: 1 leader, 2 band, 4 audience; 0 shows all.
    int displayTargetType() const noexcept { return m_displayTargetType; }
    void displayTargetType(int bits) noexcept { m_displayTargetType = bits; }
    // Beats per minute.
    int tempo() const noexcept { return m_tempo; }
    void tempo(int beatsPerMinute) noexcept { m_tempo = beatsPerMinute; }

    bool operator==(const SongDisplaySettings& other) const = default;

private:
    int32_t m_transpose = 0;
    int32_t m_capoPosition = 0;
    int32_t m_localTranspose = 0;
    int32_t m_displayTargetType = 0;
    int32_t m_tempo = 0;
};

} // namespace cantica

#endif
