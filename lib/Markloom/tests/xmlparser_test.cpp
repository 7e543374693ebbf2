// Parsing: what each kind of markup becomes in the tree, which texts are rejected with which
// status and line, and the limits that protect against hostile documents.
#include "xmltesthelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using xmltest::dumpDocument;

// Text is parsed as UTF-16 (loadFromString) or straight from UTF-8 bytes (loadFromBytes);
// every rule must hold on both roads.
vl_status loadBothWays(xml::XmlFile& file, const char16_t* text, bool required, std::string& other) {
    // The document read from bytes lives only in this call, so its dump is handed out through
    // other; the caller keeps the document read from UTF-16 and can inspect it further.
    xml::XmlFile fromBytes;
    const vl_status byteStatus = fromBytes.loadFromBytes(vell::VLString(text).toUtf8(), required);
    const vl_status status = file.loadFromString(text, required);
    other = dumpDocument(fromBytes);
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and so fit only
    // void functions. The message prints the text itself, since callers pass many.
    EXPECT_EQ(byteStatus, status) << vell::VLString(text).toUtf8();
    EXPECT_EQ(fromBytes.errorLine(), file.errorLine()) << vell::VLString(text).toUtf8();
    EXPECT_EQ(fromBytes.errorColumn(), file.errorColumn()) << vell::VLString(text).toUtf8();
    return status;
}

// One text and the dump expected for it, in the form xmltest::dump writes: attributes with @
// first, then children, with quotes and line breaks escaped. The rule is only the label shown when
// a case fails.
struct ParseCase {
    const char* rule;
    const char16_t* text;
    const char* tree;
};

TEST(XmlParser, BuildsTheTreeEachRuleDescribes) {
    // References are decoded once: in the character reference case &#38; becomes "&", and the
    // "lt;" after it is not looked at again, so the text holds "&lt;" and not "<". Text on either
    // side of a comment or a CDATA section ends up in one piece, which is why those cases expect a
    // single quoted string.
    const ParseCase cases[] = {
        {"declaration skipped, entity decoded",
         u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><song><title>A &amp; B</title></song>",
         "song(title(\"A & B\"))"},
        {"white space around the root is not kept",
         u"<?xml version=\"1.0\"?>\r\n<song/>\n", "song()"},
        {"closing names match without regard to case", u"<a><b/></A>", "a(b())"},
        {"attributes need no blank between them", u"<a x=\"1\"y=\"2\"/>",
         "a(@x=\"1\" @y=\"2\")"},
        {"attribute values are decoded like text", u"<a x=\"a&amp;b &lt;&#233;&#x1F600;\"/>",
         "a(@x=\"a&b <\u00E9\U0001F600\")"},
        {"single quotes delimit values", u"<a x='say \"hi\"' y = \"it's\"/>",
         "a(@x=\"say \\\"hi\\\"\" @y=\"it's\")"},
        {"'>' inside a quoted value does not end the tag", u"<a x=\"1>2\">t</a>",
         "a(@x=\"1>2\" \"t\")"},
        {"character references in text", u"<a>&#233;&#x1F600;&#38;lt;</a>",
         "a(\"\u00E9\U0001F600&lt;\")"},
        {"unknown or invalid references stay as written",
         u"<a>&nbsp; a & b &#0; &#xD800; &#x110000; &AMP;</a>",
         "a(\"&nbsp; a & b &#0; &#xD800; &#x110000; &AMP;\")"},
        {"comments are skipped and the text around them joins",
         u"<!-- head --><a>x<!-- <b> -- -->y</a>", "a(\"xy\")"},
        {"CDATA becomes text as written", u"<a>1<![CDATA[<b>&amp;</b>]]>2</a>",
         "a(\"1<b>&amp;</b>2\")"},
        {"processing instructions are skipped",
         u"<?xml version=\"1.0\"?><?style href=\"s\"?><a><?pi data?>t</a>", "a(\"t\")"},
        {"white space between elements is kept", u"<a>\n\t<b />\r\n</a>",
         "a(\"\\n\\t\" b() \"\\r\\n\")"},
        {"closing tag may end with blanks", u"<a></a \n>", "a()"},
        {"several top-level elements", u"<a/>\n<b/>", "a() b()"},
        {"names keep their case and may be prefixed", u"<ns:Song xmlns:ns=\"u\"/>",
         "ns:Song(@xmlns:ns=\"u\")"},
        {"duplicate attribute names are all kept", u"<a x=\"1\" X=\"2\"/>",
         "a(@x=\"1\" @X=\"2\")"},
        {"byte-order mark character is skipped", u"\uFEFF<a/>", "a()"},
    };
    // Each case gets a new XmlFile, so no tree or error can carry over from the case before.
    for (const auto& c : cases) {
        xml::XmlFile file;
        std::string fromBytes;
        EXPECT_EQ(loadBothWays(file, c.text, false, fromBytes), VL_STATUS_SUCCESS)
            << c.rule << ": " << file.errorText().toUtf8();
        // The two trees are compared with the expected text separately, because loadBothWays
        // compares only status and error position.
        EXPECT_EQ(dumpDocument(file), c.tree) << c.rule;
        EXPECT_EQ(fromBytes, c.tree) << c.rule << " (from UTF-8)";
    }
}

TEST(XmlParser, DoctypeIsSkippedAndNoEntityIsEverExpanded) {
    // Internal subset with an expansion bomb and an external entity: neither is read.
    const char16_t* text =
        u"<?xml version=\"1.0\"?>\n"
        u"<!DOCTYPE a [\n"
        u"  <!ENTITY lol \"lol\">\n"
        u"  <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        u"  <!ENTITY ext SYSTEM \"file:///etc/passwd\">\n"
        u"  <!-- a ] and a > in a comment --> <?pi ]>?>\n"
        u"  <!ATTLIST a x CDATA \"]>\">\n"
        u"]>\n"
        u"<a>&lol2;&ext;</a>";
    // The "]" and ">" inside the comment, the processing instruction and the quoted value must not
    // end the DOCTYPE. If one did, the rest of the subset would count as text outside the root and
    // the load would fail.
    xml::XmlFile file;
    ASSERT_EQ(file.loadFromString(text, true), VL_STATUS_SUCCESS) << file.errorText().toUtf8();
    // References to names declared in the DOCTYPE are treated like any unknown reference and stay
    // in the text as written, so the text cannot grow and no other file is opened.
    EXPECT_EQ(file.findNode(u"a")->toString(), vell::VLString(u"&lol2;&ext;"));
}

// A malformed text and the line, counted from 1, on which the parser must report it.
struct BadCase {
    const char* fault;
    const char16_t* text;
    int line;
};

TEST(XmlParser, RejectsMalformedTextWithItsLine) {
    const BadCase cases[] = {
        {"element never closed", u"<a>\n<b/>\n", 3},
        {"text after the last tag of an open element", u"<a>text", 1},
        {"closing tag cut off", u"<a>x</a", 1},
        {"start tag cut off", u"<a>\n<b x=\"1\"", 2},
        {"cut right after '<'", u"<a><", 1},
        {"closing name differs", u"<a>\n</b>", 2},
        {"crossed elements", u"<a><b></a></b>", 1},
        {"attribute without value", u"<a b>", 1},
        {"attribute without value before another", u"<a b c=\"1\">", 1},
        {"unquoted value", u"<a x=1/>", 1},
        {"value never closed", u"<a x=\"1></a>", 1},
        {"empty tag", u"<>", 1},
        {"blank after '<'", u"< a/>", 1},
        {"slash not followed by '>'", u"<a / >", 1},
        {"closing tag at top level", u"</a>", 1},
        {"closing tag with junk", u"<a></a b>", 1},
        {"text outside the root", u"<a/>\njunk", 2},
        {"text before the root", u"junk<a/>", 1},
        {"no element at all", u"", 1},
        {"only white space", u"\n\n", 3},
        {"comment never closed", u"<a><!-- x</a>", 1},
        {"CDATA never closed", u"<a><![CDATA[x</a>", 1},
        {"CDATA outside the root", u"<![CDATA[x]]><a/>", 1},
        {"unknown declaration", u"<a><!ELEMENT a ANY></a>", 1},
        {"DOCTYPE never closed", u"<!DOCTYPE a [ <a/>", 1},
        {"DOCTYPE after the root", u"<a/><!DOCTYPE a>", 1},
        {"second declaration", u"<a/>\n<?xml version=\"1.0\"?>", 2},
        {"processing instruction never closed", u"<a><?pi </a>", 1},
        {"declaration never closed", u"<?xml version=\"1.0\"\n<a/>", 1},
    };
    for (const auto& c : cases) {
        xml::XmlFile file;
        std::string fromBytes;
        // Each kind of malformed text gives the same status, so the line and a non-empty error
        // text are what tell the caller about the fault.
        EXPECT_EQ(loadBothWays(file, c.text, false, fromBytes), VL_STATUS_PARSE_ERROR) << c.fault;
        EXPECT_EQ(file.errorLine(), c.line) << c.fault << ": " << file.errorText().toUtf8();
        EXPECT_FALSE(file.errorText().isEmpty()) << c.fault;
        EXPECT_EQ(file.childCount(), 0) << c.fault << ": a failed load keeps no part of the tree";
    }
}

TEST(XmlParser, ReportsLineAndColumnOfAMismatchDeepInAFile) {
    xml::XmlFile file;
    ASSERT_EQ(file.loadFromString(u"<?xml version=\"1.0\"?>\n<song>\n  <title>x</titel>\n</song>",
                                  true),
              VL_STATUS_PARSE_ERROR);
    EXPECT_EQ(file.errorLine(), 3);
    // The position is that of the "<" of the wrong closing tag: two blanks, seven characters of
    // <title> and the x fill columns 1 to 10.
    EXPECT_EQ(file.errorColumn(), 11);
    // The message must name the closing tag that was found, so that the user can search for it.
    EXPECT_NE(file.errorText().find(u"titel"), -1);
}

TEST(XmlParser, ColumnsCountCharactersNotBytes) {
    xml::XmlFile file;
    std::string fromBytes;
    ASSERT_EQ(loadBothWays(file, u"<a>\u00E9\U0001F600</b>", false, fromBytes), VL_STATUS_PARSE_ERROR);
    EXPECT_EQ(file.errorLine(), 1);
    // <a> fills columns 1 to 3, the two characters 4 and 5, and the closing tag starts at 6.
    // Counting UTF-16 units would give 7, because the second character is a surrogate pair, and
    // counting UTF-8 bytes would give 10.
    EXPECT_EQ(file.errorColumn(), 6);
}

TEST(XmlParser, DeclarationRequiredOnlyWhenAsked) {
    // One object is loaded again and again, with failures in between, so each load must start
    // afresh and not depend on the result before it.
    xml::XmlFile file;
    EXPECT_EQ(file.loadFromString(u"<a/>", false), VL_STATUS_SUCCESS);
    EXPECT_EQ(file.loadFromString(u"<a/>", true), VL_STATUS_PARSE_ERROR);
    // With the flag set, the text must begin with exactly "<?xml": capitals are refused here and a
    // leading blank on the next line, although element names in closing tags are matched without
    // regard to case.
    EXPECT_EQ(file.loadFromString(u"<?XML version=\"1.0\"?><a/>", true), VL_STATUS_PARSE_ERROR);
    EXPECT_EQ(file.loadFromString(u" <?xml version=\"1.0\"?><a/>", true), VL_STATUS_PARSE_ERROR);
    EXPECT_EQ(file.loadFromString(u"<?xml", true), VL_STATUS_PARSE_ERROR);
    EXPECT_EQ(file.loadFromString(u"<?xml version=\"1.0\"?><a/>", true), VL_STATUS_SUCCESS);
}

TEST(XmlParser, LimitsNestingDepth) {
    // Builds a well-formed text with depth elements, one inside the other: nested(2) is
    // <e><e></e></e>. Depth is thus the only possible reason for a refusal.
    auto nested = [](int depth) {
        std::u16string text;
        for (int i = 0; i < depth; ++i)
            text += u"<e>";
        for (int i = 0; i < depth; ++i)
            text += u"</e>";
        return vell::VLString(std::move(text));
    };
    xml::XmlFile file;
    // The limit itself is still allowed; one level more is refused with VL_STATUS_TOO_LARGE, not
    // as a parse error, so callers can tell a limit from bad syntax.
    EXPECT_EQ(file.loadFromString(nested(xml::XmlFile::kMaxDepth), false), VL_STATUS_SUCCESS);
    EXPECT_EQ(file.loadFromString(nested(xml::XmlFile::kMaxDepth + 1), false), VL_STATUS_TOO_LARGE);
    EXPECT_EQ(file.childCount(), 0);
    // A hostile depth far beyond the limit fails just as cleanly.
    EXPECT_EQ(file.loadFromString(nested(200000), false), VL_STATUS_TOO_LARGE);
}

TEST(XmlParser, LimitsTextFromOutside) {
    const vell::VLString text(u"<?xml version=\"1.0\"?><song>abc</song>");
    xml::XmlFile file;
    // The third argument is the greatest length accepted, the limit included. This text has 37
    // characters, so 37 passes and 36 fails.
    EXPECT_EQ(file.loadFromString(text, true, text.length()), VL_STATUS_SUCCESS);
    EXPECT_EQ(file.loadFromString(text, true, text.length() - 1), VL_STATUS_TOO_LARGE);
    // The tree of the successful load just before must be gone too: a refused load leaves the
    // document empty, not with its old content.
    EXPECT_EQ(file.childCount(), 0);
    const std::string bytes = text.toUtf8();
    // Here the limit counts bytes; the text is plain ASCII, so the number is the same as in the
    // string form.
    EXPECT_EQ(file.loadFromBytes(bytes, true, bytes.size()), VL_STATUS_SUCCESS);
    EXPECT_EQ(file.loadFromBytes(bytes, true, bytes.size() - 1), VL_STATUS_TOO_LARGE);
}

// Nothing but tiny elements would make a tree of many times the text's size: refused, in
// either form of text, while text of the same size shaped like a real document parses.
TEST(XmlParser, LimitsTheTreeToAMultipleOfTheText) {
    // Both texts reach about 400,000 bytes. The tiny one holds 100,000 elements of four bytes
    // each, while a line of the other takes 68 bytes for one element, so only the ratio of tree to
    // text differs much.
    std::string tiny = "<r>";
    std::string verses = "<r>";
    while (tiny.size() < 400000)
        tiny += "<a/>";
    while (verses.size() < 400000)
        verses += "<v n=\"7\">And God said, let there be light, and there was light.</v>\n";
    tiny += "</r>";
    verses += "</r>";
    xml::XmlFile file;
    EXPECT_EQ(file.loadFromBytes(tiny, false), VL_STATUS_TOO_LARGE);
    EXPECT_EQ(file.childCount(), 0);
    // Nesting depth and text length give the same status, so the word in the message shows that
    // the tree's size caused the refusal.
    EXPECT_NE(file.errorText().find(u"memory"), -1) << file.errorText().toUtf8();
    EXPECT_EQ(file.loadFromString(vell::VLString(tiny), false), VL_STATUS_TOO_LARGE);
    EXPECT_EQ(file.loadFromBytes(verses, false), VL_STATUS_SUCCESS);
    // Nearly 5,900 verses, each followed by a line feed kept as text, make well over 5,000
    // children; the check shows that the document was really read to a large tree and not cut
    // short.
    EXPECT_GT(file.findNode(u"r")->childCount(), 5000);
    // A small document never meets the limit, however dense.
    EXPECT_EQ(file.loadFromBytes("<r><a/><a/><a/><a/></r>", false), VL_STATUS_SUCCESS);
}

TEST(XmlParser, ReadsEveryByteEncoding) {
    using namespace std::string_literals;
    struct EncodingCase {
        const char* label;
        // A std::string and not a char pointer, because the UTF-16 cases contain zero bytes. Their
        // s suffix keeps the full length; without it the string would end at the first zero.
        std::string bytes;
    };
    // The same small document in each encoding. The accented letter is two bytes in UTF-8 and the
    // single byte E9 in the two Western encodings, and it stands in both the attribute and the
    // text because each has to be converted.
    const EncodingCase cases[] = {
        {"utf-8 with mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><a t=\"\xC3\xA9\">\xC3\xA9</a>"},
        {"utf-8 without declaration encoding", "<?xml version=\"1.0\"?><a t=\"\xC3\xA9\">\xC3\xA9</a>"},
        {"iso-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a t=\"\xE9\">\xE9</a>"},
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a t=\"\xE9\">\xE9</a>"},
        {"utf-16le with mark", "\xFF\xFE<\0?\0x\0m\0l\0 \0?\0>\0<\0a\0 \0t\0=\0\"\0\xE9\0\"\0>\0\xE9\0<\0/\0a\0>\0"s},
        {"utf-16be with mark", "\xFE\xFF\0<\0?\0x\0m\0l\0 \0?\0>\0<\0a\0 \0t\0=\0\"\0\xE9\0\"\0>\0\xE9\0<\0/\0a\0>"s},
    };
    for (const auto& c : cases) {
        xml::XmlFile file;
        // The declaration is required, so the parser must recognise it in each encoding, also in
        // UTF-16, where it states no encoding and the mark alone decides.
        ASSERT_EQ(file.loadFromBytes(c.bytes, true), VL_STATUS_SUCCESS)
            << c.label << ": " << file.errorText().toUtf8();
        // One expected tree serves all cases: after loading, nothing in the tree may depend on how
        // the bytes were encoded.
        EXPECT_EQ(xmltest::dumpDocument(file), "a(@t=\"\u00E9\" \"\u00E9\")") << c.label;
    }
}

// Text and values are converted in sixteen-byte steps, and once a text has shown a byte beyond
// ASCII, in windows that convert all the characters of sixteen bytes at once and may end
// inside a character: a reference, a multi-byte character or a stray byte must come out right
// at every position of a step and at every distance from the end of its text, also when the
// bytes after the text are read along and when a window is already under way before it.
TEST(XmlParser, ConvertsSpecialCharactersAtEveryPositionOfAStep) {
    // The bytes as they stand in the file and the UTF-16 text they must become; label names the
    // case in failure messages.
    struct Special {
        const char* label;
        std::string bytes;
        std::u16string text;
    };
    // Bytes that form no valid UTF-8 character are read one by one as windows-1252 and do not fail
    // the load. So 80 alone becomes the euro sign, and the encoded surrogate ED A0 80 becomes
    // three characters. The lowest and highest three-byte cases sit right at the borders where a
    // check that is one off would take a valid character for an invalid one.
    const Special specials[] = {
        {"entity", "&amp;", u"&"},
        {"character reference", "&#x1F600;", u"😀"},
        {"lone ampersand", "&", u"&"},
        {"two-byte character", "\xC3\xA9", u"\u00E9"},
        {"three-byte character", "\xE2\x80\x99", u"\u2019"},
        {"three-byte characters in a row", "\xE2\x80\x9C\xE2\x80\x94\xEF\xBF\xBD", u"\u201C\u2014\uFFFD"},
        {"lowest three-byte character", "\xE0\xA0\x80", u"\u0800"},
        {"highest below the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"four-byte character", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"stray byte read as windows-1252", "\x80", u"\u20AC"},
        {"surrogate read byte by byte", "\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},
        {"overlong form read byte by byte", "\xE0\x80\xAF", u"\u00E0\u20AC\u00AF"},
        {"overlong two-byte form read byte by byte", "\xC1\xBF", u"\u00C1\u00BF"},
        {"cut three-byte character", "\xE2\x80", u"\u00E2\u20AC"},
        {"continuation byte after a character", "\xC3\xA9\xA9", u"\u00E9\u00A9"},
    };
    // What precedes the run of letters, as bytes and as expected text.
    struct Lead {
        std::string bytes;
        std::u16string text;
    };
    // With the empty lead the special sequence can be the first byte beyond ASCII; with the
    // quotation mark such a byte has already come, so the conversion is in its windowed mode when
    // it reaches the special sequence.
    const Lead leads[] = {{"", u""}, {"\xE2\x80\x9C", u"\u201C"}};
    for (const Special& special : specials) {
        for (const Lead& lead : leads) {
            // 0 to 33 letters move the sequence through two whole sixteen-byte steps and a little
            // beyond, so it starts at each offset of a step and also straddles each border.
            for (size_t before = 0; before <= 33; ++before) {
                // With 0 the sequence ends directly at the closing quote or the "<"; the other
                // counts lie around half a step and a full step, where the choice between a full
                // window and the remainder changes.
                for (size_t after : {0, 1, 2, 7, 8, 9, 15, 16, 17, 18}) {
                    // Different letters before and after make a lost, repeated or shifted
                    // character visible in the comparison.
                    const std::string raw = lead.bytes + std::string(before, 'b') + special.bytes
                                            + std::string(after, 'a');
                    const std::u16string expected = lead.text + std::u16string(before, u'b') + special.text
                                                    + std::u16string(after, u'a');
                    xml::XmlFile file;
                    // Attribute and element text carry the same bytes, so each combination tests
                    // both places in one load. ASSERT ends the test at the first failed load
                    // instead of reporting the same fault for thousands of combinations.
                    ASSERT_EQ(file.loadFromBytes("<e v=\"" + raw + "\">" + raw + "</e>", false),
                              VL_STATUS_SUCCESS) << special.label;
                    const xml::XmlNode* e = file.findNode(u"e");
                    // A null here would crash the checks below and hide which case failed.
                    ASSERT_NE(e, nullptr);
                    const std::string where = std::string(special.label) + " after "
                                              + std::to_string(before) + " bytes, before "
                                              + std::to_string(after)
                                              + (lead.bytes.empty() ? "" : ", after a quote");
                    // The raw UTF-16 units are compared, so a wrong surrogate pair cannot be
                    // hidden by a conversion back to UTF-8.
                    EXPECT_EQ(e->toString().utf16(), expected) << where;
                    EXPECT_EQ(e->findAttr(u"v")->value().utf16(), expected) << where;
                }
            }
        }
    }
}

TEST(XmlParser, UnknownEncodingIsNotSupported) {
    xml::XmlFile file;
    // The text itself is well formed. An encoding name the library does not know gets a status of
    // its own, not a parse error and not a guess at the bytes.
    EXPECT_EQ(file.loadFromBytes("<?xml version=\"1.0\" encoding=\"x-none\"?><a/>", true),
              VL_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(file.childCount(), 0);
}

} // namespace

namespace {

// Other programs write files that stop before their last closing tags; with the option on,
// exactly that fault is mended, on both roads, and the caller learns it.
TEST(XmlParser, ClosesElementsLeftOpenAtTheEndOnlyWhenAsked) {
    // The end of the text closes whatever is still open, from the inside out. In the first case
    // song is open when the text ends, so the last line feed belongs to it and appears as its
    // second child.
    const ParseCase repaired[] = {
        {"root left open", u"<?xml version=\"1.0\"?>\n<song><verses>v</verses>\n",
         "song(verses(\"v\") \"\\n\")"},
        {"several levels left open, text kept", u"<a><b><c>last words", "a(b(c(\"last words\")))"},
        {"left open after a comment", u"<a><b/><!-- end -->", "a(b())"},
    };
    for (const auto& c : repaired) {
        for (const bool fromBytes : {false, true}) {
            xml::XmlFile file;
            // The option must be set before the load, since it is the parser that closes the
            // elements.
            file.setParseOptions(xml::XmlFile::CloseOpenElementsAtEnd);
            const vl_status status = fromBytes ? file.loadFromBytes(vell::VLString(c.text).toUtf8(), false)
                                               : file.loadFromString(c.text, false);
            EXPECT_EQ(status, VL_STATUS_SUCCESS) << c.rule << ": " << file.errorText().toUtf8();
            // The status is plain success, so wasRepaired is the only sign to the caller that the
            // text was incomplete.
            EXPECT_TRUE(file.wasRepaired()) << c.rule;
            EXPECT_EQ(dumpDocument(file), c.tree) << c.rule;
        }
    }

    // The same texts without the option stay errors; other faults stay errors with it.
    const char16_t* stillBroken[] = {u"<a><b x=\"1\"", u"<a>x</a", u"<a><!-- x", u"<a><![CDATA[x",
                                     u"<a></b>", u"<a>\n</b>junk", u""};
    // The texts here are cut inside a tag, a comment or a CDATA section, or have a wrong closing
    // name or no element at all. The option covers only a text that ends between complete pieces
    // of markup, so each must still fail and leave no tree.
    for (const char16_t* text : stillBroken) {
        xml::XmlFile file;
        file.setParseOptions(xml::XmlFile::CloseOpenElementsAtEnd);
        EXPECT_EQ(file.loadFromString(text, false), VL_STATUS_PARSE_ERROR) << vell::VLString(text).toUtf8();
        EXPECT_FALSE(file.wasRepaired());
        EXPECT_EQ(file.childCount(), 0);
    }
    // Without a call to setParseOptions open elements are an error: mending has to be asked for.
    xml::XmlFile strict;
    EXPECT_EQ(strict.loadFromString(u"<a><b>", false), VL_STATUS_PARSE_ERROR);

    // A well-formed document is not reported as repaired, and a UTF-16 file with a byte-order
    // mark (as such files often are) is mended too.
    xml::XmlFile file;
    // Set once for the four steps below: the option stays with the object from load to load, while
    // the repaired flag is worked out anew each time.
    file.setParseOptions(xml::XmlFile::CloseOpenElementsAtEnd);
    ASSERT_EQ(file.loadFromString(u"<a><b/></a>", false), VL_STATUS_SUCCESS);
    EXPECT_FALSE(file.wasRepaired());
    const std::u16string text = u"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><song><lyrics>x</lyrics>";
    std::string bytes;
    // Writes the low byte of each unit first, which is UTF-16 little-endian; the leading mark
    // U+FEFF becomes FF FE and tells the loader the byte order.
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    ASSERT_EQ(file.loadFromBytes(bytes, true), VL_STATUS_SUCCESS) << file.errorText().toUtf8();
    // The flag was false after the load before, so this one has set it.
    EXPECT_TRUE(file.wasRepaired());
    EXPECT_EQ(file.findNode(u"song")->getNodeString(u"lyrics"), vell::VLString(u"x"));
    ASSERT_EQ(file.loadFromString(u"<a/>", false), VL_STATUS_SUCCESS);
    EXPECT_FALSE(file.wasRepaired()) << "the flag belongs to the last load";
}

} // namespace
