// The one-line form of bible texts and the verse line split.
#include "bibletext.h"

#include <bit>
#include <string>

#include <emmintrin.h>

namespace cantica::internal {

namespace {

// The position of the first CR or LF at or after `from`, or `size`: verses are one line each,
// so a whole bible's text passes here looking for none, eight units at a time.
size_t findLineBreak(const char16_t* in, size_t from, size_t size)
{
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i lf = _mm_set1_epi16(u'\n');
    for (; size - from >= 8; from += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)));
        if (hits)
            return from + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(hits))) / 2;
    }
    while (from < size && in[from] != u'\r' && in[from] != u'\n')
        ++from;
    return from;
}

} // namespace

void appendOneLine(std::u16string& out, const vell::VLString& text)
{
    const char16_t* in = text.data();
    const size_t size = text.utf16().size();
    size_t copied = 0;
    for (size_t i = findLineBreak(in, 0, size); i < size; i = findLineBreak(in, i + 1, size)) {
        out.append(in + copied, i - copied);
        if (in[i] == u'\r' && i + 1 < size && in[i + 1] == u'\n')
            ++i; // CR LF gives one blank
        out += u' ';
        copied = i + 1;
    }
    out.append(in + copied, size - copied);
}

vell::VLString oneLine(const vell::VLString& text)
{
    std::u16string out;
    out.reserve(text.utf16().size());
    appendOneLine(out, text);
    return vell::VLString(std::move(out));
}

bool splitVerseLine(const vell::VLString& line, vell::VLString& number, vell::VLString& text)
{
    const int colon = line.find(u':');
    if (colon <= 0)
        return false;
    int start = colon + 1;
    while (start < line.length() && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    number = line.left(colon);
    text = line.mid(start);
    return true;
}

} // namespace cantica::internal
