// Base64 through libb64: round trips, line breaks after 72 characters, refused small buffers.
#include <Basalt/base64.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Every call also checks that vl_base64_encodedSize predicts the output length exactly, line
// breaks included. A negative result becomes an empty string, because casting it to size_t would
// ask resize for an enormous length.
std::string encode(const std::string& data)
{
    std::string out(vl_base64_encodedSize(data.size()), '\0');
    const long n = vl_base64_encode(data.data(), data.size(), out.data(), out.size());
    EXPECT_EQ(n, static_cast<long>(out.size())) << "size of " << data.size() << " bytes";
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::string decode(const std::string& text)
{
    // Four characters carry three bytes, and the extra byte is needed because the decoder refuses
    // a buffer of exactly the decoded size: "Zm9vYmFy\n" gives 9 * 3 / 4 + 1 = 7 for 6 bytes.
    std::string out(text.size() * 3 / 4 + 1, '\0');
    const long n = vl_base64_decode(text.data(), text.size(), out.data(), out.size());
    EXPECT_GE(n, 0);
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

TEST(Base64, KnownTextsAndRoundTripsOfEveryLengthNearTheLineEdge)
{
    EXPECT_EQ(encode(""), "\n");
    EXPECT_EQ(encode("f"), "Zg==\n");
    EXPECT_EQ(encode("foobar"), "Zm9vYmFy\n");
    for (size_t length = 0; length < 300; ++length) {
        std::string data;
        // 131 is odd, so the bytes run through all 256 values before they repeat.
        for (size_t i = 0; i < length; ++i)
            data += static_cast<char>((i * 131 + length) & 0xFF);
        const std::string text = encode(data);
        EXPECT_EQ(decode(text), data) << length;
        size_t lineStart = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                EXPECT_LE(i - lineStart, 72u) << length;
                lineStart = i + 1;
            }
        }
    }
    // 54 bytes make 54 / 3 * 4 = 72 characters, exactly one full line.
    EXPECT_EQ(encode(std::string(54, 'x')).find('\n'), 72u);
}

TEST(Base64, RefusesBuffersTooSmall)
{
    char out[8];
    EXPECT_EQ(vl_base64_encode("foobar", 6, out, vl_base64_encodedSize(6) - 1), -1);
    EXPECT_EQ(vl_base64_decode("Zm9vYmFy", 8, out, 6), -1);
    EXPECT_EQ(vl_base64_decode("Zm9vYmFy", 8, out, 7), 6);
}

} // namespace
