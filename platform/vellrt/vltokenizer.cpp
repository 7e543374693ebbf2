// VLTokenizer: delimiter splitting with optional double-quote grouping.
#include <vellrt/vltokenizer.h>

#include <vellrt/vlexception.h>

namespace vell {

// The whole text is split here, up front. nextToken and countTokens only move along the finished
// list.
VLTokenizer::VLTokenizer(const VLString& text, const VLString& delimiters, bool honourQuotes,
                         bool stripQuotes, int startPosition)
{
    const std::u16string& s = text.utf16();
    const std::u16string& delims = delimiters.utf16();
    std::u16string token;
    bool inQuotes = false;
    // Skipping an empty token is what makes a run of delimiters count as one; a stripped empty
    // pair of quotes also yields nothing. The clear gives the moved-from string a known empty
    // state again.
    auto finish = [&] {
        if (!token.empty())
            m_tokens.emplace_back(std::move(token));
        token.clear();
    };
    // A negative start counts as 0, and one past the end leaves the list empty.
    for (size_t i = startPosition > 0 ? static_cast<size_t>(startPosition) : 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (honourQuotes && c == u'"') {
            inQuotes = !inQuotes;
            if (!stripQuotes)
                token += c;
            continue;
        }
        if (!inQuotes && delims.find(c) != std::u16string::npos) {
            finish();
            continue;
        }
        token += c;
    }
    finish();
}

VLString VLTokenizer::nextToken()
{
    if (!hasMoreTokens())
        vl_throwNoSuchElement(__FILE__, __LINE__, "tokenizer has no further token");
    return m_tokens[m_next++];
}

VLStringArray VLTokenizer::split(const VLString& text, const VLString& delimiters,
                                 bool honourQuotes, bool stripQuotes)
{
    VLTokenizer tokenizer(text, delimiters, honourQuotes, stripQuotes);
    // The tokenizer is a local about to go, so its list is moved out, not copied.
    return VLStringArray(std::move(tokenizer.m_tokens));
}

} // namespace vell
