// Byte-encoding detection and conversion: every input form a song file may come in.
#include <Markloom/xmlencoding.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A wrong status is recorded without ending the test, and the output is returned either way, so
// callers expecting an error can ignore the text.
std::u16string decode(std::string_view bytes, vl_status expected = VL_STATUS_SUCCESS) {
    std::u16string out;
    EXPECT_EQ(xml::decodeXmlBytes(bytes, out), expected);
    return out;
}

struct DecodeCase {
    const char* label;
    std::string bytes;
    std::u16string text;
};

TEST(XmlEncoding, DecodesEveryInputForm) {
    using namespace std::string_literals;
    // Inputs with zero bytes need the s suffix: a plain literal converts to std::string only up to
    // its first zero, which would cut the UTF-16 cases short. In the overlong case no byte starts
    // a valid sequence, so each is read alone as windows-1252, and the last, 0x80, gives U+20AC;
    // under declared ISO-8859-1 the same byte stays U+0080.
    const DecodeCase cases[] = {
        {"utf8 without mark", "<a>\xC3\xA9</a>", u"<a>\u00E9</a>"},
        {"utf8 mark is dropped", "\xEF\xBB\xBF<a/>", u"<a/>"},
        {"utf8 four-byte sequence becomes a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"utf16le with mark", "\xFF\xFE<\0a\0\xE9\0"s, u"<a\u00E9"},
        {"utf16be with mark", "\xFE\xFF\0<\0a\x20\xAC"s, u"<a\u20AC"},
        {"utf16le without mark", "<\0?\0x\0"s, u"<?x"},
        {"latin1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9\x80</a>",
         u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u00E9\u0080</a>"},
        {"windows-1252 declared", "<?xml version='1.0' encoding='windows-1252'?>\x93x\x94",
         u"<?xml version='1.0' encoding='windows-1252'?>\u201Cx\u201D"},
        {"iconv encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\xA4",
         u"<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\u20AC"},
        {"utf16 named on 8-bit text is read as utf8", "<?xml encoding=\"UTF-16\"?>\xC3\xA9",
         u"<?xml encoding=\"UTF-16\"?>\u00E9"},
        {"invalid utf8 byte falls back to windows-1252", "caf\xE9 \x93ok\x94",
         u"caf\u00E9 \u201Cok\u201D"},
        {"overlong and surrogate utf8 are invalid", "\xC0\xAF\xED\xA0\x80",
         u"\u00C0\u00AF\u00ED\u00A0\u20AC"},
        {"cut-off utf8 sequence at the end", "a\xE2\x82", u"a\u00E2\u201A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.bytes), c.text) << c.label;
}

TEST(XmlEncoding, RejectsBrokenInput) {
    using namespace std::string_literals;
    decode("\xFF\xFE<\0a"s, VL_STATUS_PARSE_ERROR);  // odd length: the file was cut short
    decode("<?xml version=\"1.0\" encoding=\"no-such-charset\"?><a/>", VL_STATUS_NOT_SUPPORTED);
    // 0x82 opens a two-byte Shift_JIS character, and the input ends before its second byte.
    decode("<?xml version=\"1.0\" encoding=\"SHIFT_JIS\"?>\x82", VL_STATUS_PARSE_ERROR);
}

TEST(XmlEncoding, Utf8OutputRoundTripsEveryPlane) {
    // One character for each UTF-8 length from one to four bytes, then U+FFFF, a noncharacter that
    // must pass unchanged. U+1F600 is held as the pair D83D DE00 and must come out as one
    // four-byte sequence.
    const std::u16string text = u"A\u00E9\u20AC\U0001F600\uFFFF";
    std::string utf8;
    xml::appendUtf8(utf8, text);
    EXPECT_EQ(utf8, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBF");
    std::u16string back;
    xml::appendUtf16FromUtf8(back, utf8);
    EXPECT_EQ(back, text);
}

TEST(XmlEncoding, LoneSurrogateBecomesReplacementCharacter) {
    std::string utf8;
    xml::appendUtf8(utf8, std::u16string(u"a") + char16_t(0xD800) + u"b");
    // The literal is split because b is a hex digit and would otherwise extend the \xBD escape.
    EXPECT_EQ(utf8, "a\xEF\xBF\xBD" "b");
}

} // namespace
