// VLTokenizer: no empty tokens, quoted runs, taking past the end.
#include <vellrt/vltokenizer.h>

#include <vellrt/vlexception.h>

#include <gtest/gtest.h>

#include "vlstring_print.h"

using namespace vell;

TEST(VLTokenizer, SplitsWithoutEmptyTokens)
{
    struct Case {
        const char16_t* text;
        const char16_t* delimiters;
        bool quotes;
        bool strip;
        const char* joined; // tokens joined with "|"
    };
    const Case cases[] = {
        {u"line one\r\n\r\nline two\n", u"\r\n", false, false, "line one|line two"},
        {u"\r\n\r\n", u"\r\n", false, false, ""},
        {u"a,b;;c", u",;", false, false, "a|b|c"},
        {u"play \"/songs/my song.xml\" --exclusive", u" \t", true, true, "play|/songs/my song.xml|--exclusive"},
        {u"play \"/songs/my song.xml\"", u" \t", true, false, "play|\"/songs/my song.xml\""},
        {u"a\"b c\"d e", u" ", true, true, "ab cd|e"},
        {u"\"unclosed quote", u" ", true, true, "unclosed quote"},
        {u"\"\" x", u" ", true, true, "x"},
        {u"\"a b\"", u" ", false, false, "\"a|b\""},
    };
    for (const Case& c : cases) {
        VLStringArray tokens = VLTokenizer::split(c.text, c.delimiters, c.quotes, c.strip);
        EXPECT_EQ(tokens.join("|").toUtf8(), c.joined) << VLString(c.text).toUtf8();
    }
}

TEST(VLTokenizer, HandsOutTokensOneByOne)
{
    VLTokenizer tokenizer("skip a b", " ", false, false, 5);
    EXPECT_EQ(tokenizer.countTokens(), 2);
    EXPECT_EQ(tokenizer.nextToken(), VLString("a"));
    EXPECT_TRUE(tokenizer.hasMoreTokens());
    EXPECT_EQ(tokenizer.nextToken(), VLString("b"));
    EXPECT_FALSE(tokenizer.hasMoreTokens());
    EXPECT_THROW(tokenizer.nextToken(), VLNoSuchElementException);
}
