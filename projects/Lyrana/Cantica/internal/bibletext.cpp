// The one-line form of bible texts and the verse line split.
#include "bibletext.h"

#include <string>

namespace cantica::internal {

void appendOneLine(std::u16string& out, const vell::VLString& text)
{
    const char16_t* in = text.data();
    const size_t size = text.utf16().size();
    size_t copied = 0;
    for (size_t i = 0; i < size; ++i) {
        if (in[i] != u'\r' && in[i] != u'\n')
            continue;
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
