// Chord line detection and conversion.
#include <Cantica/chordline.h>

#include <Cantica/notes.h>

namespace cantica {

namespace {

bool isBlank(char16_t c) noexcept
{
    return c == u' ' || c == u'\t';
}

// Calls visit(start, length) for every run of characters between blanks and tabs.
template <class Visit>
void forEachToken(const vell::VLString& line, Visit visit)
{
    const int length = line.length();
    int position = 0;
    while (position < length) {
        while (position < length && isBlank(line[position]))
            ++position;
        const int start = position;
        while (position < length && !isBlank(line[position]))
            ++position;
        if (position > start)
            visit(start, position - start);
    }
}

// Whether the token at start begins with a note name, without copying it.
bool tokenStartsWithNote(const vell::VLString& line, int start, int length)
{
    // A note name is at most two characters; reading from a short copy keeps this cheap.
    return readNoteName(line.mid(start, length < 2 ? length : 2)) >= 0;
}

} // namespace

bool isChordLine(const vell::VLString& line)
{
    int chordTokens = 0;
    int words = 0;
    forEachToken(line, [&](int start, int length) {
        if (tokenStartsWithNote(line, start, length))
            ++chordTokens;
        else
            ++words;
    });
    return chordTokens > 0 && chordTokens > words;
}

void convertChordLine(const vell::VLString& line, vell::VLArray<SongChord>& chords)
{
    forEachToken(line, [&](int start, int length) {
        if (tokenStartsWithNote(line, start, length))
            chords.add(SongChord(line.mid(start, length), start));
    });
}

} // namespace cantica
