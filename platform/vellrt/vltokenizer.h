// VLTokenizer: splits a text into tokens at any of a set of delimiter characters.
#ifndef VELLRT_VLTOKENIZER_H
#define VELLRT_VLTOKENIZER_H

#include <vellrt/vlstring.h>

namespace vell {

// Yields no empty tokens: a run of delimiters counts as one, and delimiters at either end
// yield nothing. With honourQuotes, a double quote starts a run in which delimiters do not
// split, ended by the next double quote (or the end of the text); with stripQuotes the quote
// characters are left out of the token, so "a b" c gives the tokens a b and c. Reading
// starts at code unit startPosition. A value type; not thread-safe.
class VLTokenizer {
public:
    VLTokenizer(const VLString& text, const VLString& delimiters, bool honourQuotes = false,
                bool stripQuotes = false, int startPosition = 0);

    bool hasMoreTokens() const noexcept { return m_next < m_tokens.size(); }
    // The next token; throws VLNoSuchElementException when there are no more.
    VLString nextToken();
    // Tokens not yet taken.
    int countTokens() const noexcept { return static_cast<int>(m_tokens.size() - m_next); }

    // All tokens at once.
    static VLStringArray split(const VLString& text, const VLString& delimiters,
                               bool honourQuotes = false, bool stripQuotes = false);

private:
    std::vector<VLString> m_tokens;
    size_t m_next = 0;
};

} // namespace vell

#endif
