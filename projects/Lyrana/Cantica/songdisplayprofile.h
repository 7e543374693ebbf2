// SongDisplayProfile: how songs are laid out for one kind of target (which parts are shown,
// columns, the 20 text styles, colours, how each key spells its notes and which capo and local
// transpose it suggests), the process-wide list of profiles and the ".sdp" file form.
#ifndef CANTICA_SONGDISPLAYPROFILE_H
#define CANTICA_SONGDISPLAYPROFILE_H

#include <Cantica/songdbfileentry.h>
#include <Cantica/songtextstyle.h>

#include <Basalt/vl_status.h>
#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

#include <cstdint>
#include <deque>
#include <functional>

class GFont;

namespace xml {
class XmlNode;
}

namespace cantica {

/* A plain value; used by one thread at a time (the window thread that lays songs out).
 * Copies are deep, except that a new copy has column width 0 and an assigned profile keeps
 * its own column width.
 *
 * The ".sdp" form (saveToText) is exact: see songprofilefile.cpp for its layout. */
class SongDisplayProfile {
public:
    // Flag word.
    static constexpr int kShowWords = 0x1;
    static constexpr int kShowChords = 0x2;
    static constexpr int kShowBass = 0x4;
    static constexpr int kShowMusic = 0x8;
    static constexpr int kShowHeader = 0x10;
    static constexpr int kShowFooter = 0x20;
    static constexpr int kCapoChordsInBrackets = 0x40;
    static constexpr int kShrinkToFit = 0x80;
    static constexpr int kMultiColumns = 0x100;
    static constexpr int kVariableColumnWidths = 0x200;
    static constexpr int kShowKey = 0x400;
    static constexpr int kWrapText = 0x800;
    static constexpr int kSeveralPagesWhenPrinting = 0x1000;
    static constexpr int kShowAnnotations = 0x2000;
    static constexpr int kShowLocalTranspose = 0x4000;
    static constexpr int kShowCopyright = 0x8000;
    static constexpr int kShowAuthor = 0x10000;
    static constexpr int kShowSequence = 0x20000;
    static constexpr int kShowTempo = 0x40000;
    static constexpr int kShowTimeSignature = 0x80000;

    // Target type bits.
    static constexpr int kTargetScreen = 1;
    static constexpr int kTargetPrint = 2;
    static constexpr int kTargetProjection = 4;
    static constexpr int kTargetStagemirror = 8;
    static constexpr int kTargetEditor = 16;
    static constexpr int kTargetViewer = 32;

    // Line colours are indexed by singer code 0 (Default) to 9 (Audience).
    static constexpr int kLineColorCount = 10;
    static constexpr int kKeyCount = 12;

    // A cleared profile.
    SongDisplayProfile();
    SongDisplayProfile(const SongDisplayProfile& other);
    SongDisplayProfile& operator=(const SongDisplayProfile& other);
    SongDisplayProfile(SongDisplayProfile&&) noexcept = default;
    SongDisplayProfile& operator=(SongDisplayProfile&&) noexcept = default;
    ~SongDisplayProfile();

    // Empties file name (and its stamp), name, title, line colours, text styles and chord sets;
    // target type, transpose, flags, columns, column gap, page background and current key 0;
    // fade time 3.0 s, highlight colour 0x64FFFF. Key names, the capo and local transpose tables
    // and the column width stay.
    void clear();

    const vell::VLString& filename() const noexcept { return m_filename; }
    // The file as this profile was read from it or last written to it (taken before the read,
    // after the write); empty for a profile of no file. What a save compares the file with, so
    // that a version another program wrote since the list was read is never replaced unasked.
    const SongFileStamp& fileStamp() const noexcept { return m_fileStamp; }
    const vell::VLString& name() const noexcept { return m_name; }
    void name(const vell::VLString& name) { m_name = name; }
    const vell::VLString& title() const noexcept { return m_title; }
    void title(const vell::VLString& title) { m_title = title; }
    int type() const noexcept { return m_type; }
    void type(int bits) noexcept { m_type = bits; }
    int transpose() const noexcept { return m_transpose; }
    void transpose(int semitones) noexcept { m_transpose = semitones; }

    int flags() const noexcept { return m_flags; }
    void flags(int flags) noexcept { m_flags = flags; }
    // True when any bit of mask is set.
    bool isFlagSet(int mask) const noexcept { return (m_flags & mask) != 0; }
    void setFlag(int mask, bool on) noexcept { m_flags = on ? (m_flags | mask) : (m_flags & ~mask); }
    void setFlag(int mask) noexcept { setFlag(mask, true); }
    void clearFlag(int mask) noexcept { setFlag(mask, false); }

    bool showWords() const noexcept { return isFlagSet(kShowWords); }
    void showWords(bool on) noexcept { setFlag(kShowWords, on); }
    bool showChords() const noexcept { return isFlagSet(kShowChords); }
    void showChords(bool on) noexcept { setFlag(kShowChords, on); }
    bool showBass() const noexcept { return isFlagSet(kShowBass); }
    void showBass(bool on) noexcept { setFlag(kShowBass, on); }
    bool showMusic() const noexcept { return isFlagSet(kShowMusic); }
    void showMusic(bool on) noexcept { setFlag(kShowMusic, on); }
    bool showHeader() const noexcept { return isFlagSet(kShowHeader); }
    void showHeader(bool on) noexcept { setFlag(kShowHeader, on); }
    bool showFooter() const noexcept { return isFlagSet(kShowFooter); }
    void showFooter(bool on) noexcept { setFlag(kShowFooter, on); }
    bool capoChordsInBrackets() const noexcept { return isFlagSet(kCapoChordsInBrackets); }
    void capoChordsInBrackets(bool on) noexcept { setFlag(kCapoChordsInBrackets, on); }
    bool shrinkToFit() const noexcept { return isFlagSet(kShrinkToFit); }
    void shrinkToFit(bool on) noexcept { setFlag(kShrinkToFit, on); }
    bool multiColumns() const noexcept { return isFlagSet(kMultiColumns); }
    void multiColumns(bool on) noexcept { setFlag(kMultiColumns, on); }
    bool variableColumnWidths() const noexcept { return isFlagSet(kVariableColumnWidths); }
    void variableColumnWidths(bool on) noexcept { setFlag(kVariableColumnWidths, on); }
    bool showKey() const noexcept { return isFlagSet(kShowKey); }
    void showKey(bool on) noexcept { setFlag(kShowKey, on); }
    bool wrapText() const noexcept { return isFlagSet(kWrapText); }
    void wrapText(bool on) noexcept { setFlag(kWrapText, on); }
    bool showAnnotations() const noexcept { return isFlagSet(kShowAnnotations); }
    void showAnnotations(bool on) noexcept { setFlag(kShowAnnotations, on); }
    bool showLocalTranspose() const noexcept { return isFlagSet(kShowLocalTranspose); }
    void showLocalTranspose(bool on) noexcept { setFlag(kShowLocalTranspose, on); }
    bool showCopyright() const noexcept { return isFlagSet(kShowCopyright); }
    void showCopyright(bool on) noexcept { setFlag(kShowCopyright, on); }
    bool showAuthor() const noexcept { return isFlagSet(kShowAuthor); }
    void showAuthor(bool on) noexcept { setFlag(kShowAuthor, on); }
    bool showSequence() const noexcept { return isFlagSet(kShowSequence); }
    void showSequence(bool on) noexcept { setFlag(kShowSequence, on); }
    bool showTempo() const noexcept { return isFlagSet(kShowTempo); }
    void showTempo(bool on) noexcept { setFlag(kShowTempo, on); }
    bool showTimeSignature() const noexcept { return isFlagSet(kShowTimeSignature); }
    void showTimeSignature(bool on) noexcept { setFlag(kShowTimeSignature, on); }

    int columns() const noexcept { return m_columns; }
    int columnGap() const noexcept { return m_columnGap; }
    int columnWidth() const noexcept { return m_columnWidth; }
    void setColumns(int count, int gap) noexcept { m_columns = count; m_columnGap = gap; }
    void setColumns(int count, int width, int gap) noexcept { setColumns(count, gap); m_columnWidth = width; }

    uint32_t pageBackgroundColor() const noexcept { return m_pageBackgroundColor; }
    void pageBackgroundColor(uint32_t color) noexcept { m_pageBackgroundColor = color; }
    uint32_t highlightBackgroundColor() const noexcept { return m_highlightBackgroundColor; }
    void highlightBackgroundColor(uint32_t color) noexcept { m_highlightBackgroundColor = color; }
    double highlightFadeTime() const noexcept { return m_highlightFadeTime; }
    void highlightFadeTime(double seconds) noexcept { m_highlightFadeTime = seconds; }

    // Capo position and width of the section information column; not part of the file.
    int capoPosition() const noexcept { return m_capoPosition; }
    void capoPosition(int fret) noexcept { m_capoPosition = fret; }
    int infoWidth() const noexcept { return m_infoWidth; }
    void infoWidth(int width) noexcept { m_infoWidth = width; }

    // Line colour i; an index outside the colours is a programming error (the array's
    // index exception). setLineColor grows the colours to i + 1 when needed.
    uint32_t getLineColor(int index) const { return m_lineColors[index]; }
    void setLineColor(int index, uint32_t color);
    int lineColorCount() const noexcept { return m_lineColors.size(); }

    // Style i; the styles grow with default styles up to i. A negative index is a programming
    // error. The const form gives a default style for an index beyond the styles.
    SongTextStyle& style(int index);
    const SongTextStyle& style(int index) const;
    int styleCount() const noexcept { return m_styles.size(); }
    // The font of style i at scale, and of the style of a section type (types 1 to 8 their
    // own style, any other type Verse); defined by the CanticaUi library.
    GFont getFont(int style, double scale) const;
    GFont getFontForSectionType(int type, double scale) const;

    // Key of the song being laid out (0..11), set by the layout engine.
    int getCurrentKey() const noexcept { return m_currentKey; }
    void setCurrentKey(int key) noexcept { m_currentKey = key; }

    // Display name of key k (wrapped: -1 is 11); the built-in English name when the profile
    // has none of its own.
    vell::VLString getKeyName(int key) const;
    void setKeyName(int key, const vell::VLString& name);

    // Note ((note mod 12) + capo) mod 12 as written in key ((key mod 12) + capo) mod 12; a
    // negative capo counts as 0. The built-in English spelling stands in where the profile
    // has no name of its own.
    vell::VLString getNoteName(int key, int note, int capo) const;
    // The same in the current key.
    vell::VLString getNoteName(int note, int capo) const { return getNoteName(m_currentKey, note, capo); }
    void setNoteName(int key, int note, const vell::VLString& name);
    int chordSetCount() const noexcept { return m_chordSets.size(); }

    // Suggested capo and local transpose for key k; 0 outside the table.
    int defaultCapoPosition(int key) const;
    void defaultCapoPosition(int key, int capo);
    int defaultLocalTranspose(int key) const;
    void defaultLocalTranspose(int key, int semitones);

    // Fills the key names and note spellings of all twelve keys from the built-in tables, and
    // the capo and local-transpose tables from theirs where asked (else with 0).
    void useBuiltInKeyTables(bool withCapo, bool withLocalTranspose);

    /* Fills the profile from its arguments and the built-in tables: page and highlight
     * colours (dark ones when inverted), fade time 3.0 s, info width 0, the ten line colours,
     * the 20 text styles sized from fontSize and minFontSize (points; minimum 0 means a quarter
     * of each style's size) and the twelve keys. Columns, file name and transpose stay. */
    void create(const vell::VLString& name, const vell::VLString& title, int type, int flags,
                double fontSize, double minFontSize, bool inverted, bool defaultCapo,
                bool defaultLocalTranspose);

    // The ".sdp" file text.
    vell::VLString saveToText() const;
    // Writes saveToText() to the file name, replacing the file atomically (whatever it holds:
    // the caller compares fileStamp() first). 0, or why it could not be written (the old file is
    // then unchanged).
    vl_status save();
    // Makes path the file name, then save().
    vl_status saveToFile(const vell::VLString& path);
    // Writes saveToText() as a new file under the first of nameFor(0), nameFor(1), ... (at most
    // maxAttempts names) that no file holds, never over one another program put there meanwhile
    // (VLAtomicFile::commitAsNew), and makes it the file name. 0, or the failure (nothing is
    // left, the file name unchanged): the errno EEXIST when every name was taken.
    vl_status saveToNewFile(const std::function<vell::VLString(int attempt)>& nameFor, int maxAttempts = 10000);
    // Reads the "profile" child element of node (a parsed document) over a cleared profile;
    // VL_STATUS_BAD_REPLY when there is none. A profile read always has its ten line colours
    // and twelve chord sets: what the file lacks comes from the built-in tables.
    vl_status loadFromXml(const xml::XmlNode* node);
    // Parses text (the XML declaration required), then loadFromXml.
    vl_status loadFromText(const vell::VLString& text);
    // Clears, loads the file, then loadFromXml; on success path becomes the file name.
    vl_status loadFromFile(const vell::VLString& path);

    // Profile editing lives in the programs; this changes nothing and returns false.
    static bool editProfile(SongDisplayProfile* profile);
    /* Deletes the profile's file (only inside the folder the list was loaded from; a profile
     * without a file has none to delete) and takes the profile out of the process-wide list.
     * False, with the list and the file unchanged, when the profile is not in the list or its
     * file cannot be deleted. Pointers to later profiles of the list are invalidated. */
    static bool removeProfile(SongDisplayProfile* profile);
    /* Whether a program makes a profile of this name again at its next start when none is
     * found (the program profiles of the built-in list). */
    static bool isProgramProfileName(const vell::VLString& name);

    /* The process-wide list of profiles. The four look-ups load it (loadProfileList) when it
     * is empty. Pointers into the list stay valid for the life of the process: the list only
     * grows until it is loaded again or a profile is removed (removeProfile). Any thread; the list is guarded by a lock, the profiles
     * themselves belong to the window thread. */
    static int getProfileCount();
    // Null for an index outside the list.
    static SongDisplayProfile* getProfile(int index);
    // The first profile of that name (exact) whose target type shares a bit with mask (any
    // target when mask is 0); null / -1 when none.
    static SongDisplayProfile* getProfileByName(const vell::VLString& name, int mask);
    static int getProfileIndex(const vell::VLString& name, int mask);
    // Appends a copy.
    static void addProfile(const SongDisplayProfile& profile);
    /* Empties the list and reads every ".sdp" file of the display profiles folder (by name,
     * case ignored for the extension; files that fail to load are skipped and left alone).
     * When none was read, the ten general built-in profiles are made and saved there; then
     * each program profile (Stagemirror, Versewright, Lyricglass) whose name was not read is
     * made and saved. A failed save is logged; the profile stays in the list. */
    static void loadProfileList();
    // The same from folder (tools, tests).
    static void loadProfileList(const vell::VLString& folder);

    static std::deque<SongDisplayProfile> m_profileList;

private:
    void copyFrom(const SongDisplayProfile& other);
    // Ten line colours and twelve full chord sets, the built-in ones where missing.
    void completeFromBuiltInTables();

    vell::VLString m_filename;
    SongFileStamp m_fileStamp;
    vell::VLString m_name;
    vell::VLString m_title;
    int32_t m_type = 0;
    int32_t m_transpose = 0;
    int32_t m_flags = 0;
    int32_t m_columns = 0;
    int32_t m_columnGap = 0;
    uint32_t m_pageBackgroundColor = 0;
    uint32_t m_highlightBackgroundColor = 0;
    double m_highlightFadeTime = 0.0;
    vell::VLArray<uint32_t> m_lineColors;
    vell::VLArray<SongTextStyle> m_styles;
    vell::VLArray<SongChordSet> m_chordSets;
    vell::VLStringArray m_keyNames;
    vell::VLIntegerArray m_defaultCapo;
    vell::VLIntegerArray m_defaultLocalTranspose;
    int32_t m_columnWidth = 0;
    int32_t m_currentKey = 0;
    int32_t m_capoPosition = 0;
    int32_t m_infoWidth = 0;
};

} // namespace cantica

#endif
