// The searchable texts of the song database: bare text, folded copies and sort keys.
#include <Cantica/songdbtextentry.h>

namespace cantica {

namespace {

bool isAsciiLetterOrDigit(char16_t c) noexcept
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

SongDBTextEntry::SongDBTextEntry(SongDBFileEntry* fileEntry, int type, const vell::VLString& text)
    : m_fileEntry(fileEntry), m_type(type), m_text(text), m_baretext(makeBareText(text)),
      m_foldedBare(foldCase(m_baretext.utf16()))
{
    m_sortKey.reserve(m_text.utf16().size());
    for (char16_t c : m_text.utf16())
        if (c != u' ')
            m_sortKey += vell::vl_foldCaseChar(c);
}

bool SongDBTextEntry::matches(const vell::VLString& filter) const
{
    return matchesFolded(foldCase(filter.utf16()));
}

// One pass: a blank is kept only when the previous kept character is no blank, which gives
// the same text as replacing pairs of blanks until none is left.
vell::VLString SongDBTextEntry::makeBareText(const vell::VLString& text)
{
    std::u16string bare;
    bare.reserve(text.utf16().size());
    for (char16_t c : text.utf16()) {
        bool blank = c <= u' ' || (c <= 126 && !isAsciiLetterOrDigit(c));
        if (!blank)
            bare += c;
        else if (!bare.empty() && bare.back() != u' ')
            bare += u' ';
    }
    if (!bare.empty() && bare.back() == u' ')
        bare.pop_back();
    return vell::VLString(std::move(bare));
}

std::u16string SongDBTextEntry::foldCase(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& c : folded)
        c = vell::vl_foldCaseChar(c);
    return folded;
}

} // namespace cantica
