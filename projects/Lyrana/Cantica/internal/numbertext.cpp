// Locale-free double text.
#include "numbertext.h"

#include <charconv>
#include <string>

namespace cantica::internal {

// Converts doubles to text and back with std::to_chars and std::from_chars, which take no notice
// of the locale.
vell::VLString doubleToText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return vell::VLString(buffer, static_cast<size_t>(result.ptr - buffer));
}

bool textToDouble(const vell::VLString& text, double& value)
{
    const std::string bytes = text.trimmed().toUtf8();
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    // std::from_chars takes a leading minus but no plus, so "+2.5" is read from its "2".
    if (begin != end && *begin == '+')
        ++begin;
    double parsed = 0.0;
    const auto result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc() || result.ptr != end || begin == end)
        return false;
    value = parsed;
    return true;
}

} // namespace cantica::internal
