// Checks of the paths and URLs that the foreign content is asked to open.
#include "contentsources.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sys/stat.h>

namespace projector {

namespace {

// The URL scheme in lower case ("" when the text has none; a Windows-style drive letter or a
// plain path has none).
std::string schemeOf(const std::string& text)
{
    const size_t colon = text.find(':');
    // A colon at index 1 is a one-letter prefix such as "C:", so the whole text counts as a path.
    if (colon == std::string::npos || colon < 2)
        return std::string();
    std::string scheme = text.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0])))
        return std::string();
    for (char& c : scheme) {
        const unsigned char u = static_cast<unsigned char>(c);
        // One character outside the scheme alphabet, such as the slash in "docs/a:b", makes the
        // text a plain path.
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.')
            return std::string();
        c = char(std::tolower(u));
    }
    return scheme;
}

// "scheme://host..." with a non-empty host and no control characters or spaces.
bool isNetworkUrl(const std::string& url, std::initializer_list<const char*> schemes)
{
    const std::string scheme = schemeOf(url);
    if (std::none_of(schemes.begin(), schemes.end(), [&](const char* s) { return scheme == s; }))
        return false;
    const size_t start = scheme.size() + 1;
    if (url.compare(start, 2, "//") != 0 || url.size() <= start + 2)
        return false;
    const char host = url[start + 2];
    if (host == '/' || host == '?' || host == '#')
        return false;
    // Without the cast, UTF-8 bytes could be negative where char is signed and would be refused as
    // control characters.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace

// Gives the file system path, or an empty string when the text names no local file; the callers
// test for empty. A plain path comes back unchanged, so a "%20" in it stays literal.
std::string localPathOf(const std::string& pathOrUrl)
{
    const std::string scheme = schemeOf(pathOrUrl);
    if (scheme.empty())
        return pathOrUrl;
    if (scheme != "file")
        return std::string();
    std::string rest = pathOrUrl.substr(5);
    if (rest.rfind("//", 0) == 0) {
        const size_t slash = rest.find('/', 2);
        const std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        if (!host.empty() && host != "localhost")
            return std::string();
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // "%20" becomes 2 * 16 + 0 = 32, a space. An incomplete or malformed escape is kept as it
        // stands.
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            const char decoded = char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            // A NUL would end the path early at c_str(), so another file than the one named would
            // be checked.
            if (decoded == '\0')
                return std::string();
            path += decoded;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

bool isExistingRegularFile(const std::string& path)
{
    const std::string local = localPathOf(path);
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes; a directory does not.
    return !local.empty() && local.find('\0') == std::string::npos && ::stat(local.c_str(), &info) == 0
           && S_ISREG(info.st_mode);
}

// Not the opposite of isExistingRegularFile: a directory, or a path that stat cannot reach for
// lack of permission, is false in both.
bool isMissingLocalFile(const std::string& path)
{
    const std::string local = localPathOf(path);
    struct stat info {};
    return !local.empty() && local.find('\0') == std::string::npos && ::stat(local.c_str(), &info) != 0
           && (errno == ENOENT || errno == ENOTDIR);
}

bool isAllowedMediaSource(const std::string& pathOrUrl)
{
    return isNetworkUrl(pathOrUrl, {"http", "https", "rtsp"}) || isExistingRegularFile(pathOrUrl);
}

bool isAllowedSlideShowFile(const std::string& path) { return isExistingRegularFile(path); }

bool isAllowedWebPage(const std::string& url) { return isNetworkUrl(url, {"http", "https"}); }

// "about:blank" has no "//" and would fail the network check, hence the exact comparison.
bool isAllowedNavigation(const std::string& url) { return url == "about:blank" || isAllowedWebPage(url); }

// Empty means the page is allowed.
std::string webPageRefusal(const std::string& url)
{
    if (isAllowedWebPage(url))
        return std::string();
    const std::string scheme = schemeOf(url);
    // "http:page" has the right scheme but no host, so naming the scheme as the reason would
    // mislead.
    if (scheme.empty() || scheme == "http" || scheme == "https")
        return "only http and https pages are shown, and this is no such address";
    return "only http and https pages are shown, not a " + scheme + ": address";
}

} // namespace projector
