// Entity and character reference decoding and text conversion on raw ranges of UTF-16 or UTF-8
// text, shared by the parser (which must not build a string per character), XmlString::decode
// and the byte decoders.
#ifndef MARKLOOM_INTERNAL_XMLENTITIES_H
#define MARKLOOM_INTERNAL_XMLENTITIES_H

#include <cstddef>
#include <string>

#include <vellrt/vlstring.h>

namespace xml::internal {

// p points at an "&". Writes the character of the reference starting there (one or two
// units) at dst, advances dst and returns the position after its ";"; or returns nullptr
// (writing nothing) when no valid reference starts there. CharT is char16_t or char (UTF-8).
template <class CharT>
const CharT* decodeReference(const CharT* p, const CharT* end, char16_t*& dst);

// As above, appending to a string.
template <class CharT>
const CharT* decodeReference(const CharT* p, const CharT* end, std::u16string& out);

// Writes [begin, end) at dst as UTF-16 (UTF-8 converted, a byte that starts no valid sequence
// read as its windows-1252 character), with every valid reference decoded when `references`
// is set and every other "&" kept. Never writes more units than the range has code units.
// `readable` (at or after end) is how far the text may be read in eight-byte steps; when it
// lies after end, dst needs room for kConvertSlack units more than end - begin. Returns the
// end of what it wrote.
constexpr size_t kConvertSlack = 16;
char16_t* convertInto(char16_t* dst, const char* begin, const char* end, const char* readable,
                      bool references);
char16_t* convertInto(char16_t* dst, const char16_t* begin, const char16_t* end,
                      const char16_t* readable, bool references);

// The instructions the UTF-8 conversion uses: the best the processor has, unless a caller
// asks for a lesser path (so that every path can be compared on one machine).
enum class Utf8Path { Plain, Ssse3, Avx2, Avx512 };
Utf8Path bestUtf8Path();
char16_t* convertInto(Utf8Path path, char16_t* dst, const char* begin, const char* end, const char* readable,
                      bool references);

// [begin, end) as a new UTF-16 string (see convertInto), converted in place; short ranges use
// `readable` to convert in whole chunks.
constexpr size_t kShortText = 16;
template <class CharT>
vell::VLString convertText(const CharT* begin, const CharT* end, const CharT* readable,
                           bool references);

// Appends [begin, end) to out as UTF-16 with every valid reference decoded and every other
// "&" kept.
template <class CharT>
void appendDecoded(std::u16string& out, const CharT* begin, const CharT* end);

// Appends [begin, end) to out as UTF-16, unchanged (UTF-8 is converted).
void appendRun(std::u16string& out, const char16_t* begin, const char16_t* end);
void appendRun(std::u16string& out, const char* begin, const char* end);

} // namespace xml::internal

#endif
