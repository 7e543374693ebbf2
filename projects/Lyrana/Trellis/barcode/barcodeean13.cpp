// EAN-13: the digit sets, the parity patterns and the check digit.
#include "barcodeean13.h"

#include <string>

namespace {

// Set A (odd parity) of the left half; modules from left to right, 1 a bar.
const char* const kOdd[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
// The parity of left digits 2 to 7 for each first digit; 1 even (set B).
const int kParity[10] = {0b000000, 0b001011, 0b001101, 0b001110, 0b010011,
                         0b011001, 0b011100, 0b010101, 0b010110, 0b011010};

constexpr uint8_t kGuardBar = BARCODE_GUARD | BARCODE_BAR;
constexpr uint8_t kGuardSpace = BARCODE_GUARD;

} // namespace

int BarcodeEan13::P_GetCountryCode(int firstDigit) noexcept
{
    return kParity[firstDigit];
}

int BarcodeEan13::P_GetLeftOddParity(int position, int digit) noexcept
{
    for (int i = 0; i < 7; ++i)
        position = put(position, kOdd[digit][i] == '1' ? BARCODE_BAR : 0);
    return position;
}

// Set B is set A's complement read backwards, set C (the right half) its complement.
int BarcodeEan13::P_GetLeftEvenParity(int position, int digit) noexcept
{
    for (int i = 6; i >= 0; --i)
        position = put(position, kOdd[digit][i] == '1' ? 0 : BARCODE_BAR);
    return position;
}

int BarcodeEan13::P_GetRightPattern(int position, int digit) noexcept
{
    for (int i = 0; i < 7; ++i)
        position = put(position, kOdd[digit][i] == '1' ? 0 : BARCODE_BAR);
    return position;
}

int BarcodeEan13::P_GetCheckSumDigit(const char* digits) noexcept
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

bool BarcodeEan13::Encode(const vell::VLString& text)
{
    Clear();
    std::string digits;
    if (!toBytes(text, digits) || (digits.size() != 12 && digits.size() != 13))
        return fail();
    for (char c : digits) {
        if (c < '0' || c > '9')
            return fail();
    }
    const int check = P_GetCheckSumDigit(digits.c_str());
    if (digits.size() == 13 && digits[12] - '0' != check)
        return fail();

    int position = 0;
    for (uint8_t m : {kGuardBar, kGuardSpace, kGuardBar})
        position = put(position, m);
    const int parity = P_GetCountryCode(digits[0] - '0');
    for (int i = 1; i <= 6; ++i) {
        const bool even = parity & (1 << (6 - i));
        position = even ? P_GetLeftEvenParity(position, digits[size_t(i)] - '0')
                        : P_GetLeftOddParity(position, digits[size_t(i)] - '0');
    }
    for (uint8_t m : {kGuardSpace, kGuardBar, kGuardSpace, kGuardBar, kGuardSpace})
        position = put(position, m);
    for (int i = 7; i <= 11; ++i)
        position = P_GetRightPattern(position, digits[size_t(i)] - '0');
    position = P_GetRightPattern(position, check);
    for (uint8_t m : {kGuardBar, kGuardSpace, kGuardBar})
        position = put(position, m);
    return position < 0 ? fail() : finish(position);
}
