// SongDisplayProfile, least form: the flag word and the per-key tables (key names, note
// spellings, suggested capo and local transpose) that chord spelling reads. Fonts, colours,
// styles, columns, the profile list and the .sdp form belong here too and come later.
#ifndef CANTICA_SONGDISPLAYPROFILE_H
#define CANTICA_SONGDISPLAYPROFILE_H

#include <vellrt/vlarray.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlstringarray.h>

namespace cantica {

// A plain value; used by one thread at a time (the window thread that lays songs out).
class SongDisplayProfile {
public:
    // Flag bits that chord spelling reads.
    static constexpr int kShowChords = 0x2;
    static constexpr int kShowBass = 0x4;
    static constexpr int kCapoChordsInBrackets = 0x40;

    SongDisplayProfile() = default;

    int flags() const noexcept { return m_flags; }
    void flags(int flags) noexcept { m_flags = flags; }
    // True when any bit of mask is set.
    bool isFlagSet(int mask) const noexcept { return (m_flags & mask) != 0; }
    void setFlag(int mask, bool on) noexcept { m_flags = on ? (m_flags | mask) : (m_flags & ~mask); }
    void setFlag(int mask) noexcept { setFlag(mask, true); }
    void clearFlag(int mask) noexcept { setFlag(mask, false); }

    bool showChords() const noexcept { return isFlagSet(kShowChords); }
    void showChords(bool on) noexcept { setFlag(kShowChords, on); }
    bool showBass() const noexcept { return isFlagSet(kShowBass); }
    void showBass(bool on) noexcept { setFlag(kShowBass, on); }
    bool capoChordsInBrackets() const noexcept { return isFlagSet(kCapoChordsInBrackets); }
    void capoChordsInBrackets(bool on) noexcept { setFlag(kCapoChordsInBrackets, on); }

    // Key k (wrapped into 0..11) of the song being laid out.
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

    // Suggested capo and local transpose for key k; 0 outside the table.
    int defaultCapoPosition(int key) const;
    void defaultCapoPosition(int key, int capo);
    int defaultLocalTranspose(int key) const;
    void defaultLocalTranspose(int key, int semitones);

    // Fills the key names and note spellings of all twelve keys from the built-in tables, and
    // the capo and local-transpose tables from theirs where asked (else with 0).
    void useBuiltInKeyTables(bool withCapo, bool withLocalTranspose);

private:
    int m_flags = 0;
    int m_currentKey = 0;
    vell::VLStringArray m_keyNames;
    vell::VLArray<vell::VLStringArray> m_noteNames; // per key, 12 names each
    vell::VLIntegerArray m_defaultCapo;
    vell::VLIntegerArray m_defaultLocalTranspose;
};

} // namespace cantica

#endif
