// Code 39: the character table and the encoder.
#include "barcode39.h"

#include <cstring>

namespace {

// Turns text into Code 39 bars and spaces by looking each character up in two parallel tables. The
// index found in kCharacters selects the row of kElements, so both must keep the same order.
// Encode threads one position through the calls and tests its sign only at the end.
const char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";

// Bar, space, bar, space, ... of each character in kCharacters: n narrow, w wide.
const char* const kElements[] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn",
    "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw",
    "wnnnwwnnn", "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww",
    "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn",
    "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn",
    "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnnwnwnn", "nwnwnwnnn", "nwnwnnnwn",
    "nwnnnwnwn", "nnnwnwnwn",
};

} // namespace

int Barcode39::P_GetNarrowWideBarSpace39(int position, char c) noexcept
{
    // strchr also matches the terminating zero, so a zero character would give index 44, one past
    // the last row of kElements.
    const char* found = c ? std::strchr(kCharacters, c) : nullptr;
    if (!found)
        return -1;
    const char* elements = kElements[found - kCharacters];
    for (int i = 0; i < 9; ++i) {
        // Even elements are bars: "A", row 10, "wnnnnwnnw", has wide bars at 0 and 8 and a wide
        // space at 5.
        const uint8_t bar = (i % 2 == 0) ? BARCODE_BAR : 0;
        position = put(position, uint8_t(bar | (elements[i] == 'w' ? BARCODE_WIDE : 0)));
    }
    return put(position, 0); // the gap between characters
}

bool Barcode39::Encode(const vell::VLString& text)
{
    Clear();
    std::string bytes;
    if (!toBytes(text, bytes) || bytes.find('*') != std::string::npos)
        return fail();
    int position = P_GetNarrowWideBarSpace39(0, '*');
    for (char c : bytes)
        position = P_GetNarrowWideBarSpace39(position, (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c);
    position = P_GetNarrowWideBarSpace39(position, '*');
    return position < 0 ? fail() : finish(position);
}
