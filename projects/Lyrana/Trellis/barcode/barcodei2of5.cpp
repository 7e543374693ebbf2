// Interleaved 2 of 5: the digit table and the encoder.
#include "barcodei2of5.h"

#include <string>

namespace {

// The five elements of each digit: n narrow, w wide.
const char* const kDigits[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                 "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

} // namespace

int BarcodeI2of5::P_GetNarrorWideBarSpaceI2of5(int position, int pair) noexcept
{
    if (pair < 0 || pair > 99)
        return -1;
    // Pair 27 takes its bars from "2" (nwnnw) and its spaces from "7" (nnnww), so the second bar,
    // the fourth space, the last bar and the last space are wide.
    const char* bars = kDigits[pair / 10];
    const char* spaces = kDigits[pair % 10];
    for (int i = 0; i < 5; ++i) {
        position = put(position, uint8_t(BARCODE_BAR | (bars[i] == 'w' ? BARCODE_WIDE : 0)));
        position = put(position, spaces[i] == 'w' ? BARCODE_WIDE : 0);
    }
    return position;
}

bool BarcodeI2of5::Encode(const vell::VLString& text)
{
    Clear();
    std::string digits;
    // The even count also keeps digits[i + 1] inside the text in the pair loop. Empty text passes
    // this test and yields only the start and stop.
    if (!toBytes(text, digits) || digits.size() % 2 != 0)
        return fail();
    for (char c : digits) {
        if (c < '0' || c > '9')
            return fail();
    }
    int position = 0;
    for (uint8_t m : {BARCODE_BAR, uint8_t(0), BARCODE_BAR, uint8_t(0)})
        position = put(position, m);
    for (size_t i = 0; i < digits.size(); i += 2)
        position = P_GetNarrorWideBarSpaceI2of5(position, (digits[i] - '0') * 10 + (digits[i + 1] - '0'));
    for (uint8_t m : {uint8_t(BARCODE_BAR | BARCODE_WIDE), uint8_t(0), BARCODE_BAR})
        position = put(position, m);
    // A failed pair is noticed only here, so a negative position has to stay negative through the
    // later calls.
    return position < 0 ? fail() : finish(position);
}
