// Code 93: the value table, the full-ASCII mapping and the two check characters.
#include "barcode93.h"

#include <cstring>

namespace {

// Widths of bar, space, bar, space, bar, space for values 0 to 47 (47: start and stop).
const char* const kPatterns[48] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211", "111141",
};

// The characters with values of their own, in value order from 0.
const char kBasic[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

constexpr int kDollarShift = 43;
constexpr int kPercentShift = 44;
constexpr int kSlashShift = 45;
constexpr int kPlusShift = 46;
constexpr int kStartStop = 47;

// Full ASCII: for each code 0 to 127 that is not a basic character, the shift value and the
// letter that follows it.
struct Shifted {
    int shift;
    char letter;
};

Shifted shiftedForm(unsigned char code)
{
    if (code == 0)
        return {kPercentShift, 'U'};
    if (code <= 26)
        return {kDollarShift, char('A' + code - 1)};
    if (code <= 31)
        return {kPercentShift, char('A' + code - 27)};
    if (code >= 'a' && code <= 'z')
        return {kPlusShift, char('A' + code - 'a')};
    if (code >= '!' && code <= ',')
        return {kSlashShift, char('A' + code - '!')};
    if (code == ':')
        return {kSlashShift, 'Z'};
    if (code >= ';' && code <= '?')
        return {kPercentShift, char('F' + code - ';')};
    if (code == '@')
        return {kPercentShift, 'V'};
    if (code >= '[' && code <= '_')
        return {kPercentShift, char('K' + code - '[')};
    if (code == '`')
        return {kPercentShift, 'W'};
    return {kPercentShift, char('P' + code - '{')}; // "{" to DEL
}

int basicValue(char c)
{
    const char* found = c ? std::strchr(kBasic, c) : nullptr;
    return found ? int(found - kBasic) : -1;
}

// Sum of value times weight, weights counted from the rightmost value 1, 2 ... maxWeight and
// then again from 1; modulo 47.
int checkValue(const std::vector<int>& values, int maxWeight)
{
    int sum = 0;
    int weight = 1;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        sum += *it * weight;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum % 47;
}

} // namespace

int Barcode93::P_GetBarSpace93(int position, int value) noexcept
{
    if (value < 0 || value > kStartStop)
        return -1;
    return putWidths(position, kPatterns[value]);
}

bool Barcode93::P_AscIItoCode93Sequence(unsigned char code, std::vector<int>& values)
{
    if (code > 127)
        return false;
    if (const int value = basicValue(char(code)); value >= 0) {
        values.push_back(value);
        return true;
    }
    const Shifted form = shiftedForm(code);
    values.push_back(form.shift);
    values.push_back(basicValue(form.letter));
    return true;
}

int Barcode93::P_GetCheckDigits(int position, std::vector<int>& values) noexcept
{
    values.push_back(checkValue(values, 20)); // C
    position = P_GetBarSpace93(position, values.back());
    values.push_back(checkValue(values, 15)); // K, over the data and C
    return P_GetBarSpace93(position, values.back());
}

bool Barcode93::Encode(const vell::VLString& text)
{
    Clear();
    std::string bytes;
    if (!toBytes(text, bytes))
        return fail();
    std::vector<int> values;
    for (char c : bytes) {
        if (!P_AscIItoCode93Sequence(static_cast<unsigned char>(c), values))
            return fail();
    }
    int position = P_GetBarSpace93(0, kStartStop);
    for (const int value : values)
        position = P_GetBarSpace93(position, value);
    position = P_GetCheckDigits(position, values);
    position = P_GetBarSpace93(position, kStartStop);
    position = put(position, BARCODE_BAR); // termination bar
    return position < 0 ? fail() : finish(position);
}
