// Key reading and key transposition.
#include <Cantica/keys.h>

#include <Cantica/notes.h>

namespace cantica {

namespace {

bool isKeySeparator(char16_t c) noexcept
{
    return c == u'/' || c == u'-' || c == u',' || c == u';' || c == u'.';
}

} // namespace

KeyReading readKey(const vell::VLString& key, int transpose, bool relativeMajor)
{
    KeyReading reading;
    int nameLength = 0;
    const int note = readNoteName(key, &nameLength);
    // A keyless song reads as C in every transposition. Moving it would make the number
    // disagree with the key name and make callers that index per-key tables with it treat
    // the song as some other key (a plain -1 wraps to B there).
    if (note < 0)
        return reading;
    reading.suffix = key.mid(nameLength);
    int shifted = note + transpose;
    if (relativeMajor && reading.suffix.equalsNoCase("m"))
        shifted += 3;
    reading.note = wrapNote(shifted);
    return reading;
}

vell::VLString transposeKeyText(const vell::VLString& key, int transpose)
{
    vell::VLString result;
    const int length = key.length();
    int start = 0;
    while (start < length) {
        int end = start;
        if (isKeySeparator(key[start])) {
            end = start + 1;
        } else {
            while (end < length && !isKeySeparator(key[end]))
                ++end;
        }
        const vell::VLString part = key.mid(start, end - start);
        int nameLength = 0;
        const int note = readNoteName(part, &nameLength);
        if (note >= 0) {
            result += keyNoteName(note + transpose);
            result += part.mid(nameLength);
        } else {
            result += part;
        }
        start = end;
    }
    return result;
}

bool keyHasNote(const vell::VLString& key)
{
    return readNoteName(key) >= 0;
}

} // namespace cantica
