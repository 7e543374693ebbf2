// Texts of the largest size a request may carry that no earlier request has sent: words of
// letters drawn at random, so that a new text brings new shaping, new fallback look-ups and new
// glyphs, as a real new slide does, and is never served from what an earlier one left behind.
#ifndef PROJECTOR_BENCH_NEWTEXTS_H
#define PROJECTOR_BENCH_NEWTEXTS_H

#include <Beamcore/projectorprotocol.h>
#include <vellrt/vlstring.h>

#include <QChar>

#include <cstdint>
#include <iterator>
#include <string>

namespace benchtexts {

enum class TextKind {
    Plain,       // Latin words
    Mixed,       // words of Latin, Greek, Cyrillic, Hebrew, Arabic, Devanagari, Thai, kana, CJK,
                 // Hangul and emoji
    RandomPlane, // words of letters from the whole basic plane
};

inline const char* kindName(TextKind kind)
{
    switch (kind) {
    case TextKind::Plain:
        return "plain";
    case TextKind::Mixed:
        return "mixed scripts";
    default:
        return "random basic plane";
    }
}

// A small generator with a seed of its own (splitmix64): the same seed gives the same text.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t bound) { return uint32_t(next() % bound); }

private:
    uint64_t m_state;
};

// One letter of the kind, appended as UTF-16.
inline void appendLetter(std::u16string& text, TextKind kind, int script, Random& random)
{
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kScripts[] = {
        {0x61, 0x7A},       // Latin
        {0x3B1, 0x3C9},     // Greek
        {0x430, 0x44F},     // Cyrillic
        {0x5D0, 0x5EA},     // Hebrew
        {0x628, 0x64A},     // Arabic
        {0x915, 0x939},     // Devanagari consonants (a vowel sign may follow)
        {0xE01, 0xE2E},     // Thai
        {0x3041, 0x3096},   // hiragana
        {0x30A1, 0x30FA},   // katakana
        {0x4E00, 0x9FFF},   // CJK
        {0xAC00, 0xD7A3},   // Hangul
        {0x1F600, 0x1F64F}, // emoji
    };
    if (kind == TextKind::RandomPlane) {
        for (;;) {
            const char16_t c = char16_t(0x20 + random.below(0xFFFE - 0x20));
            if (QChar::isLetter(char32_t(c)) && !QChar::isSurrogate(char32_t(c))) {
                text += c;
                return;
            }
        }
    }
    const Range& range = kScripts[kind == TextKind::Plain ? 0 : script];
    const char32_t c = range.first + random.below(uint32_t(range.last - range.first + 1));
    if (c > 0xFFFF) {
        text += QChar::highSurrogate(c);
        text += QChar::lowSurrogate(c);
    } else {
        text += char16_t(c);
    }
    if (range.first == 0x915 && random.below(2) == 0)
        text += char16_t(0x93E + random.below(0x94C - 0x93E + 1));
}

// kMaxTextChars UTF-16 units of words of 2 to 9 letters, each word in a script of its own
// (mixed); a line feed after about lineChars units (0: one line). Each seed gives another text.
inline vell::VLString newText(TextKind kind, int lineChars, uint64_t seed)
{
    constexpr int kScriptCount = 12;
    std::u16string text;
    text.reserve(size_t(beamcore::kMaxTextChars) + 16);
    Random random(seed);
    int lineLength = 0;
    std::u16string word;
    for (;;) {
        word.clear();
        const int script = int(random.below(kScriptCount));
        const int letters = 2 + int(random.below(8));
        for (int i = 0; i < letters; ++i)
            appendLetter(word, kind, script, random);
        if (text.size() + word.size() + 1 > size_t(beamcore::kMaxTextChars))
            break;
        text += word;
        lineLength += int(word.size()) + 1;
        if (lineChars > 0 && lineLength >= lineChars) {
            text += u'\n';
            lineLength = 0;
        } else {
            text += u' ';
        }
    }
    return vell::VLString(std::move(text));
}

} // namespace benchtexts

#endif
