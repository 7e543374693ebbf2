// The UTF-8 conversion under the parser has a path per instruction set (plain, 16-, 32- and
// 64-byte windows); the processor picks one. Every path this machine has must give what the
// plain path gives, for a special character at every position of every step size and every
// distance from the end of its range, and must write only the room its contract allows: the
// range's units when nothing may be read past its end, and the conversion slack more when the
// bytes after it may be read along (those bytes, whatever they are, must change nothing).
#include <Markloom/internal/xmlentities.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xml::internal::Utf8Path;

const char* pathName(Utf8Path path) {
    switch (path) {
    case Utf8Path::Plain:
        return "plain";
    case Utf8Path::Ssse3:
        return "16-byte windows";
    case Utf8Path::Avx2:
        return "32-byte windows";
    case Utf8Path::Avx512:
        return "64-byte windows";
    }
    return "?";
}

// The units written for `range` by `path`, or a failure when it wrote outside its room.
// `after` is what follows the range in memory when it may be read along.
std::u16string convert(Utf8Path path, const std::string& range, const std::string* after, bool references) {
    constexpr char16_t kGuard = u'\uFDD0';
    constexpr size_t kGuardUnits = 80;
    const std::string bytes = range + (after ? *after : std::string());
    const size_t room = range.size() + (after ? xml::internal::kConvertSlack : 0);
    std::vector<char16_t> out(room + kGuardUnits, kGuard);
    const char* begin = bytes.data();
    const char* end = begin + range.size();
    char16_t* last =
        xml::internal::convertInto(path, out.data(), begin, end, after ? begin + bytes.size() : end, references);
    for (size_t i = room; i < out.size(); ++i) {
        if (out[i] != kGuard) {
            ADD_FAILURE() << pathName(path) << " wrote unit " << i << " with room for " << room;
            break;
        }
    }
    return std::u16string(out.data(), static_cast<size_t>(last - out.data()));
}

TEST(XmlConvert, EveryPathGivesThePlainResultWithinItsRoom) {
    const std::string specials[] = {
        "&amp;", "&#x1F600;", "&", "\xC3\xA9", "\xE2\x80\x99", "\xE2\x80\x9C\xE2\x80\x94\xEF\xBF\xBD",
        "\xE0\xA0\x80", "\xED\x9F\xBF", "\xF0\x9F\x98\x80", "\x80", "\xED\xA0\x80", "\xE0\x80\xAF", "\xC1\xBF",
        "\xE2\x80", "\xC3\xA9\xA9",
    };
    // Leads put a window under way before the special, or none.
    const std::string leads[] = {"", "\xE2\x80\x9C"};
    // What may follow the range: continuation bytes that would complete a character cut at
    // its end, characters, references and markup; or nothing readable at all.
    const std::string followers = std::string("\x99\x80\xE2\x80\x99&amp;<\xC3") + std::string(70, '\xA9');
    const std::string* afters[] = {nullptr, &followers};

    std::vector<Utf8Path> paths;
    for (Utf8Path path : {Utf8Path::Ssse3, Utf8Path::Avx2, Utf8Path::Avx512})
        if (path <= xml::internal::bestUtf8Path())
            paths.push_back(path);
    if (paths.empty())
        GTEST_SKIP() << "this processor has no windowed path";

    for (const std::string& special : specials) {
        for (const std::string& lead : leads) {
            for (size_t before = 0; before <= 133; ++before) {
                for (size_t trail : {0, 1, 2, 15, 16, 17, 31, 32, 33, 34, 63, 64, 65, 66}) {
                    const std::string range = lead + std::string(before, 'b') + special + std::string(trail, 'a');
                    for (const bool references : {true, false}) {
                        const std::u16string expected = convert(Utf8Path::Plain, range, nullptr, references);
                        for (Utf8Path path : paths) {
                            for (const std::string* after : afters) {
                                ASSERT_EQ(convert(path, range, after, references), expected)
                                    << pathName(path) << ": special " << special.size() << " bytes after "
                                    << before << ", " << trail << " before the end"
                                    << (lead.empty() ? "" : ", after a quote")
                                    << (after ? ", bytes after it readable" : "")
                                    << (references ? "" : ", references kept");
                            }
                        }
                    }
                }
            }
        }
    }
}

// The plain path itself against known text, so that the comparison above has a fixed point.
TEST(XmlConvert, PlainPathConvertsKnownText) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"caf\xC3\xA9 &amp; \xE2\x80\x9Cquote\xE2\x80\x9D", u"caf\u00E9 & \u201Cquote\u201D"},
        {"\xF0\x9F\x98\x80&#65;&bogus;", u"\U0001F600A&bogus;"},
        {"\x93stray\x94", u"\u201Cstray\u201D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convert(Utf8Path::Plain, c.bytes, nullptr, true), c.text);
}

} // namespace
