// Entity and character reference decoding on raw UTF-16 ranges, shared by the parser (which
// must not build a string per character) and XmlString::decode.
#ifndef MARKLOOM_INTERNAL_XMLENTITIES_H
#define MARKLOOM_INTERNAL_XMLENTITIES_H

#include <string>

namespace xml::internal {

// p points at an "&". Appends the character(s) of the reference starting there and returns
// the position after its ";", or returns nullptr (appending nothing) when no valid reference
// starts there.
const char16_t* decodeReference(const char16_t* p, const char16_t* end, std::u16string& out);

// Appends [begin, end) to out with every valid reference decoded and every other "&" kept.
void appendDecoded(std::u16string& out, const char16_t* begin, const char16_t* end);

} // namespace xml::internal

#endif
