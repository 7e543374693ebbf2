// Code 128: symbol values from the text in sets A, B and C, the check symbol and the patterns.
#include "barcode128.h"

#include <vector>

namespace {

// Widths of bar, space, bar, space, bar, space for values 0 to 105; the stop (106) has a
// seventh element, its termination bar.
const char* const kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

constexpr int kShift = 98;
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;
constexpr int kCodeA = 101;
constexpr int kFnc1 = 102;
constexpr int kStartA = 103;
constexpr int kStop = 106;

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The value of character c in set A or B; -1 when the set has none. Characters 195 to 202
// are the function symbols. The start and stop symbols (203 to 206) are never data: a stop
// inside the symbol would end the scan there.
int valueInSet(Barcode128::Barcode128Type set, unsigned char c)
{
    if (c >= 195 && c <= 202)
        return c - 100;
    if (set == Barcode128::SetA) {
        if (c < 32)
            return c + 64;
        return c <= 95 ? c - 32 : -1;
    }
    return c >= 32 && c <= 126 ? c - 32 : -1;
}

// The data values of text from the start set; false when a character has no value.
bool dataValues(Barcode128::Barcode128Type set, const std::string& text, std::vector<int>& values)
{
    bool shifted = false;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (set == Barcode128::SetC) {
            if (c == 201 || c == 200) {
                values.push_back(c == 201 ? kCodeA : kCodeB);
                set = c == 201 ? Barcode128::SetA : Barcode128::SetB;
                ++i;
            } else if (c == 202) {
                values.push_back(kFnc1);
                ++i;
            } else if (isDigit(c) && i + 1 < text.size() && isDigit(static_cast<unsigned char>(text[i + 1]))) {
                values.push_back((c - '0') * 10 + (text[i + 1] - '0'));
                i += 2;
            } else if (isDigit(c) && i + 1 == text.size()) {
                // A last digit without a partner: set C cannot hold it, so it goes to set B
                // (padding it to "0d" would scan as another number).
                values.push_back(kCodeB);
                set = Barcode128::SetB;
            } else {
                return false;
            }
            continue;
        }
        // A shifted character belongs to the other one of sets A and B.
        const auto lookup = shifted ? (set == Barcode128::SetA ? Barcode128::SetB : Barcode128::SetA) : set;
        const int value = valueInSet(lookup, c);
        if (value < 0)
            return false;
        values.push_back(value);
        ++i;
        shifted = value == kShift && !shifted;
        if (shifted)
            continue;
        if (value == kCodeC)
            set = Barcode128::SetC;
        else if (value == kCodeB && set == Barcode128::SetA)
            set = Barcode128::SetB;
        else if (value == kCodeA && set == Barcode128::SetB)
            set = Barcode128::SetA;
    }
    return true;
}

} // namespace

int Barcode128::GetCheckDigit(int startValue, const int* values, int count) noexcept
{
    long sum = startValue;
    for (int i = 0; i < count; ++i)
        sum += long(values[i]) * (i + 1);
    return int(sum % 103);
}

int Barcode128::P_GetBarSpace128(int position, int value) noexcept
{
    if (value < 0 || value > kStop)
        return -1;
    return putWidths(position, kPatterns[value]);
}

bool Barcode128::Encode(const vell::VLString& text)
{
    Clear();
    std::string bytes;
    std::vector<int> values;
    if (!toBytes(text, bytes) || !dataValues(m_type, bytes, values))
        return fail();
    const int start = kStartA + int(m_type);
    int position = P_GetBarSpace128(0, start);
    for (const int value : values)
        position = P_GetBarSpace128(position, value);
    position = P_GetBarSpace128(position, GetCheckDigit(start, values.data(), int(values.size())));
    position = P_GetBarSpace128(position, kStop);
    return position < 0 ? fail() : finish(position);
}
