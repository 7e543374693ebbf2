// Entity and character reference decoding on raw ranges of UTF-16 or UTF-8 text, shared by the
// parser (which must not build a string per character) and XmlString::decode.
#ifndef MARKLOOM_INTERNAL_XMLENTITIES_H
#define MARKLOOM_INTERNAL_XMLENTITIES_H

#include <string>

namespace xml::internal {

// p points at an "&". Appends the character(s) of the reference starting there and returns
// the position after its ";", or returns nullptr (appending nothing) when no valid reference
// starts there. CharT is char16_t (UTF-16) or char (UTF-8).
template <class CharT>
const CharT* decodeReference(const CharT* p, const CharT* end, std::u16string& out);

// Appends [begin, end) to out as UTF-16 with every valid reference decoded and every other
// "&" kept.
template <class CharT>
void appendDecoded(std::u16string& out, const CharT* begin, const CharT* end);

// Appends [begin, end) to out as UTF-16, unchanged (UTF-8 is converted).
void appendRun(std::u16string& out, const char16_t* begin, const char16_t* end);
void appendRun(std::u16string& out, const char* begin, const char* end);

} // namespace xml::internal

#endif
