// UTF-8 <-> UTF-16 conversion shared by VLString and the message byte form.
// Invalid UTF-8 becomes U+FFFD; an unpaired surrogate becomes U+FFFD in UTF-8.
#ifndef VELLRT_INTERNAL_VLSTRING_UTF8_H
#define VELLRT_INTERNAL_VLSTRING_UTF8_H

#include <cstddef>
#include <string>

namespace vell::internal {

// Bytes that utf8Write will produce for these code units.
size_t utf8Length(const char16_t* text, size_t count) noexcept;
// Writes the UTF-8 form of text to out (room for utf8Length bytes); returns the end.
char* utf8Write(const char16_t* text, size_t count, char* out) noexcept;
// Appends the UTF-16 form of the UTF-8 bytes to out.
void utf8AppendTo(std::u16string& out, const char* data, size_t byteCount);

} // namespace vell::internal

#endif
