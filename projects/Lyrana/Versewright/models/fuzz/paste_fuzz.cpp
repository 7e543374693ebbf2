// libFuzzer target for the paste parser: any clipboard text (the input as UTF-8, or as UTF-16
// when its first byte is odd) gives lines without control characters whose chords stand on a
// character of their line, in offset order.
#include <Versewright/models/pasteparser.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    vell::VLString text;
    if (data[0] % 2 == 1) {
        std::u16string units;
        for (size_t i = 1; i + 1 < size; i += 2)
            units.push_back(char16_t(data[i] | data[i + 1] << 8));
        text = vell::VLString(std::move(units));
    } else {
        text = vell::VLString::fromUtf8(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    for (const versewright::InputLine& line : versewright::parsePastedText(text)) {
        for (int i = 0; i < line.text.length(); ++i)
            if (line.text.at(i) < u' ')
                std::abort();
        int previous = -1;
        for (const cantica::SongChord& chord : line.chords) {
            if (chord.offset() <= previous || chord.offset() >= line.text.length())
                std::abort();
            previous = chord.offset();
        }
    }
    return 0;
}
