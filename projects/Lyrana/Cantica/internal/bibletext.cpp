// The one-line form of bible texts and the verse line split.
#include "bibletext.h"

#include <string>

namespace cantica::internal {

vell::VLString oneLine(const vell::VLString& text)
{
    const std::u16string& in = text.utf16();
    if (in.find_first_of(u"\r\n") == std::u16string::npos)
        return text;
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n')
            continue; // the LF that follows gives the blank
        out += (in[i] == u'\r' || in[i] == u'\n') ? u' ' : in[i];
    }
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
