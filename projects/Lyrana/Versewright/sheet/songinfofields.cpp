// The song information sheet's rules: transpose folding, the beat indicator, list entries.
#include "songinfofields.h"

#include <algorithm>

namespace versewright {

using vell::VLString;

namespace {

// The leading integer of a text (sign and digits after leading blanks); 0 when none.
int leadingInteger(const VLString& text)
{
    // Reads no further than the first character that is not a digit, so "6/8" gives 6 and "abc"
    // gives 0.
    const std::u16string& chars = text.utf16();
    std::size_t i = 0;
    while (i < chars.size() && (chars[i] == u' ' || chars[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < chars.size() && (chars[i] == u'-' || chars[i] == u'+'))
        negative = chars[i++] == u'-';
    long long value = 0;
    // The cap applies at every digit, so an endless run of digits stays at 1000000 and cannot
    // overflow.
    for (; i < chars.size() && chars[i] >= u'0' && chars[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (chars[i] - u'0'), 1000000);
    return int(negative ? -value : value);
}

} // namespace

int foldTranspose(int transpose)
{
    // At most one of the two loops runs. Both ends stay as they are: 12 is not folded to 0, and 13
    // becomes 1.
    while (transpose < -12)
        transpose += 12;
    while (transpose > 12)
        transpose -= 12;
    return transpose;
}

int beatPeriodMs(const VLString& tempoText)
{
    // The lower clamp of 1 also keeps the divisor from being zero or negative.
    return 60000 / std::clamp(leadingInteger(tempoText), 1, 300);
}

int beatsPerBar(const VLString& timeSignatureText)
{
    return std::max(leadingInteger(timeSignatureText), 1);
}

VLString beatIndicatorText(int beats, int currentBeat)
{
    std::u16string text;
    for (int beat = 0; beat < beats; ++beat) {
        if (beat == currentBeat) {
            for (char c : std::to_string(beat + 1))
                text += char16_t(c);
        } else {
            text += u"  ";
        }
    }
    return VLString(text);
}

VLString joinListEntries(const vell::VLStringArray& entries)
{
    return entries.join(VLString(u"\r\n"));
}

vell::VLStringArray splitListEntries(const VLString& text)
{
    vell::VLStringArray entries;
    std::u16string line;
    // For "\r\n" this runs twice; the second call finds an empty line and adds nothing.
    auto finish = [&] {
        if (!VLString(line).trimmed().isEmpty())
            entries.add(VLString(line));
        line.clear();
    };
    for (char16_t c : text.utf16()) {
        if (c == u'\r' || c == u'\n')
            finish();
        else
            line += c;
    }
    // The last line usually has no line break after it, so it is finished here.
    finish();
    return entries;
}

} // namespace versewright
