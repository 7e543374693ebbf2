// Parsing of name=value lines into binary configuration entries.
#include "bcflines.h"

#include <cerrno>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace bcfwrite {
namespace {

// A line with only blanks yields an empty string. Stripping "\r" lets files with CRLF line ends
// parse, since getline cuts only at "\n".
std::string trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// The pattern must match the whole text, because strtoll alone would accept "12abc" as 12.
bool toInt(const std::string& text, int64_t& out)
{
    static const std::regex pattern("[-+]?[0-9]+");
    if (!std::regex_match(text, pattern))
        return false;
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // ERANGE would reject a good number.
    errno = 0;
    out = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0;
}

bool toUInt(const std::string& text, uint64_t& out)
{
    // No minus sign is allowed: strtoull would accept "-1" and wrap it to 18446744073709551615.
    static const std::regex pattern("\\+?[0-9]+");
    if (!std::regex_match(text, pattern))
        return false;
    errno = 0;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

bool toDouble(const std::string& text, double& out)
{
    // Keeps out forms strtod would take, such as "inf", "nan" and hexadecimal.
    static const std::regex pattern("[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?");
    if (!std::regex_match(text, pattern))
        return false;
    out = std::strtod(text.c_str(), nullptr);
    return true;
}

std::string unquote(const std::string& text)
{
    // The size check keeps a lone quote as it is. Quotes inside the text stay, with no escape
    // handling.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

bool parseLines(const std::string& text, vell::VLConfigFile& file, std::string& error)
{
    // Entries gather in a copy, so a bad line after good ones leaves the caller's file untouched.
    vell::VLConfigFile result = file;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        std::string content = trim(line);
        // "#" counts only at the start: "a=1 # x" gives the string "1 # x".
        if (content.empty() || content[0] == '#')
            continue;
        // The first "=" splits the line, so a value may contain more of them but a name cannot.
        size_t equals = content.find('=');
        if (equals == std::string::npos)
        {
            error = "line " + std::to_string(number) + ": expected NAME=value";
            return false;
        }
        std::string name = trim(content.substr(0, equals));
        std::string value = trim(content.substr(equals + 1));
        std::string type;
        if (size_t colon = name.find(':'); colon != std::string::npos)
        {
            type = trim(name.substr(colon + 1));
            name = trim(name.substr(0, colon));
        }
        if (name.empty() || name.size() > vell::VLConfigFile::kMaxNameBytes)
        {
            error = "line " + std::to_string(number) + ": the name must be 1 to 255 bytes";
            return false;
        }
        int64_t integer = 0;
        uint64_t unsignedInteger = 0;
        double number64 = 0;
        bool ok = true;
        vell::VLValue parsed;
        // Without a type, integer is tried before double, whose pattern also matches "42". An
        // integer too large for int64_t, such as 9223372036854775808, therefore becomes a double.
        if (type == "string")
            parsed = vell::VLValue(unquote(value));
        else if (type == "int")
            ok = toInt(value, integer), parsed = vell::VLValue(integer);
        else if (type == "uint")
            ok = toUInt(value, unsignedInteger), parsed = vell::VLValue(unsignedInteger);
        else if (type == "double")
            ok = toDouble(value, number64), parsed = vell::VLValue(number64);
        else if (!type.empty())
        {
            error = "line " + std::to_string(number) + ": unknown type \"" + type + "\"";
            return false;
        }
        else if (toInt(value, integer))
            parsed = vell::VLValue(integer);
        else if (toDouble(value, number64))
            parsed = vell::VLValue(number64);
        else
            parsed = vell::VLValue(unquote(value));
        // A failed forced conversion has still filled parsed, so this check must come before the
        // append.
        if (!ok)
        {
            error = "line " + std::to_string(number) + ": \"" + value + "\" is not a " + type;
            return false;
        }
        result.append(vell::VLString::fromUtf8(name), parsed);
    }
    file = std::move(result);
    return true;
}

} // namespace bcfwrite
