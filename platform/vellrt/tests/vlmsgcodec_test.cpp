// The message byte form: round trips, frozen sample frames, malformed and mutated input.
#include <vellrt/vlmsgcodec.h>

#include <gtest/gtest.h>

#include "vlstring_print.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace vell;

namespace {

// Characters that are not hex digits are skipped, so the spacing in the frame texts is free.
// Digits are then taken in pairs, "9B" giving 155, and a last digit without a partner is dropped.
std::vector<uint8_t> fromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Overwrites four bytes in place, lowest byte first, so 155 becomes 9B 00 00 00. The frame is not
// grown: the caller must make sure that at + 4 lies within it.
void putU32(std::vector<uint8_t>& frame, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        frame[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Wraps a leaf message depth times, each wrapper holding the previous one in field 7. Depth 0
// returns the bare leaf; depth 3 gives ids 4, 3, 2 and 1 from the outside in.
VLMsg nestedChain(int depth)
{
    VLMsg message(1);
    message.add(1, "leaf");
    for (int i = 0; i < depth; ++i) {
        VLMsg outer(static_cast<uint32_t>(i + 2));
        outer.add(7, std::move(message));
        message = std::move(outer);
    }
    return message;
}

// A reply-like message with every value type, for the frozen frame below.
VLMsg sampleMessage()
{
    VLMsg nested(5);
    nested.add(1, "x");
    VLMsg m(0x10000104);
    // The C++ type of the argument picks the type tag: 0 is written with tag 1, 7u with 3, the
    // int64_t with 2 and the uint64_t with 4. The numbers are deliberately unsorted in the frame
    // too, because fields are written in the order they were added.
    m.add(1, 0)
        .add(57, 42)
        .add(10, "pw")
        .add(5, 7u)
        .add(3, 1.5)
        .add(7, VLBytes{0xAB})
        .add(8, -1)
        .add(9, int64_t{1} << 40)
        .add(11, VLValue())
        .add(12, nested)
        .add(13, uint64_t{1} << 32)
        .add(14, u"\u00E9");
    return m;
}

// The header is 16 bytes: magic, version and flags, then total length, message id and field count,
// all little-endian. A field is a 4-byte number and a 1-byte tag, then its value; texts, bytes and
// nested messages carry a 4-byte length first. The total 9B is 155, header included.
const char* kSampleFrameHex =
    "56 4C 01 00  9B 00 00 00  04 01 00 10  0C 00 00 00"
    "01 00 00 00 01  00 00 00 00"                    // 1: int 0
    "39 00 00 00 01  2A 00 00 00"                    // 57: int 42
    "0A 00 00 00 06  02 00 00 00  70 77"             // 10: "pw"
    "05 00 00 00 03  07 00 00 00"                    // 5: unsigned 7
    "03 00 00 00 05  00 00 00 00 00 00 F8 3F"        // 3: 1.5
    "07 00 00 00 07  01 00 00 00  AB"                // 7: bytes AB
    "08 00 00 00 01  FF FF FF FF"                    // 8: int -1
    "09 00 00 00 02  00 00 00 00 00 01 00 00"        // 9: int 2^40
    "0B 00 00 00 00"                                 // 11: empty
    "0C 00 00 00 08  12 00 00 00  05 00 00 00  01 00 00 00"   // 12: message id 5, 1 field
    "  01 00 00 00 06  01 00 00 00  78"              //     1: "x"
    "0D 00 00 00 04  00 00 00 00 01 00 00 00"        // 13: unsigned 2^32
    "0E 00 00 00 06  02 00 00 00  C3 A9";            // 14: "é"

} // namespace

TEST(VLMsgCodec, RoundTripsEveryValueType)
{
    VLMsg inner(0x30000001);
    inner.add(2, "inner").add(3, VLBytes{});
    // The order matters: the sign check at the end of the test finds -0.0 by its index, 8. A value
    // inserted before it moves that index.
    const VLValue values[] = {
        VLValue(), VLValue(0), VLValue(INT32_MIN), VLValue(int64_t{INT32_MAX} + 1),
        VLValue(std::numeric_limits<int64_t>::min()), VLValue(0u), VLValue(UINT32_MAX),
        VLValue(std::numeric_limits<uint64_t>::max()), VLValue(-0.0), VLValue(3.25e-300),
        VLValue(std::numeric_limits<double>::infinity()), VLValue(""), VLValue("ascii"),
        VLValue(u"\u00C4rger \u03A3\u0416 \U0001F600"), VLValue(VLBytes{0, 1, 0xFF}),
        VLValue(VLBytes{}), VLValue(inner),
    };
    VLMsg message(0xFFFFFFFF);
    // The multiplier spreads the numbers over several bytes, from 0 up to 16000048 for the last of
    // the 17 values.
    for (uint32_t i = 0; i < std::size(values); ++i)
        message.add(i * 1000003u, values[i]);
    // Number 0 already belongs to the first, empty value, so the message now holds it twice, with
    // the second one last.
    message.add(0, values[1]); // repeated numbers keep their order

    std::vector<uint8_t> frame = VLMsgCodec::encode(message);
    EXPECT_EQ(VLMsgCodec::frameBytes(message), frame.size()); // measured as written
    VLMsg decoded;
    ASSERT_EQ(VLMsgCodec::decode(frame, decoded), VL_STATUS_SUCCESS);
    EXPECT_EQ(decoded, message);
    // Types are compared on their own, so that an int 0 coming back as an unsigned 0 would show
    // whatever the equality of values makes of it.
    for (int i = 0; i < decoded.getFieldCount(); ++i)
        EXPECT_EQ(decoded.getField(i).value.type(), message.getField(i).value.type()) << i;
    // -0.0 equals 0.0, so the comparisons above cannot notice a lost sign.
    EXPECT_TRUE(std::signbit(decoded.getField(8).value.toDouble()));
}

TEST(VLMsgCodec, NanSurvivesAsNan)
{
    VLMsg message;
    message.add(1, std::numeric_limits<double>::quiet_NaN());
    VLMsg decoded;
    ASSERT_EQ(VLMsgCodec::decode(VLMsgCodec::encode(message), decoded), VL_STATUS_SUCCESS);
    // NaN is unequal even to itself, so the value is tested with isnan rather than compared.
    EXPECT_TRUE(std::isnan(decoded.getDouble(1)));
}

TEST(VLMsgCodec, SampleFramesAreFrozen)
{
    // Changing these bytes breaks every peer already deployed: bump the version instead.
    EXPECT_EQ(VLMsgCodec::encode(VLMsg(0x20000103)), fromHex("56 4C 01 00 10 00 00 00 03 01 00 20 00 00 00 00"));

    std::vector<uint8_t> expected = fromHex(kSampleFrameHex);
    ASSERT_EQ(expected.size(), 0x9Bu);
    // Both directions are checked against the fixed bytes. A round trip alone would still pass if
    // encoder and decoder changed together.
    EXPECT_EQ(VLMsgCodec::encode(sampleMessage()), expected);
    VLMsg decoded;
    ASSERT_EQ(VLMsgCodec::decode(expected, decoded), VL_STATUS_SUCCESS);
    EXPECT_EQ(decoded, sampleMessage());
}

TEST(VLMsgCodec, FramesLongerThanTheWriterBufferKeepTheirBytes)
{
    // Fields of every fixed size, texts long and short, and a nested message, repeated past
    // the encoder's 4 KiB staging buffer many times over: each field's bytes are checked at
    // the offset the layout gives, so a field cut or doubled at a buffer boundary shows.
    const std::u16string longText = std::u16string(3000, u'a') + u"\u00E9\U0001F600" + std::u16string(2000, u'\u03A3');
    VLMsg message(0x10000210);
    // Six kinds of field take turns. The long text comes at 4, 304 and 604, the numbers where i %
    // 6 and i % 100 are both 4; it takes 3000 + 2 + 4 + 4000 = 9006 bytes in UTF-8, more than two
    // staging buffers.
    for (uint32_t i = 0; i < 900; ++i) {
        switch (i % 6) {
        case 0: message.add(i, static_cast<int32_t>(i) - 400); break;
        case 1: message.add(i, uint64_t{1} << 33); break;
        case 2: message.add(i, double(i) * 0.5); break;
        case 3: message.add(i, VLString(std::u16string(i % 40, u'\u00FC'))); break;
        case 4: message.add(i, i % 100 == 4 ? VLValue(VLString(longText)) : VLValue()); break;
        default: message.add(i, VLMsg(i).add(1, "x")); break;
        }
    }
    const std::vector<uint8_t> frame = VLMsgCodec::encode(message);
    ASSERT_GT(frame.size(), 8u * 4096u);
    // The walk starts after the header and computes every offset from the layout alone, without
    // the decoder.
    size_t at = 16;
    auto u32 = [&](size_t offset) {
        return uint32_t(frame[offset]) | uint32_t(frame[offset + 1]) << 8 | uint32_t(frame[offset + 2]) << 16
               | uint32_t(frame[offset + 3]) << 24;
    };
    for (const VLMsgField& field : message) {
        // Number and tag take five bytes; this check must come before they are read.
        ASSERT_LE(at + 5, frame.size());
        ASSERT_EQ(u32(at), field.number) << "at byte " << at;
        const uint8_t tag = frame[at + 4];
        at += 5;
        // Fixed sizes are stepped over and texts are compared byte by byte. The values of the
        // other kinds are left to the decode at the end. Tag 7 is not handled, since no bytes
        // field was added, and would fail as unexpected.
        switch (tag) {
        case 0: break;
        case 1: case 3: at += 4; break;
        case 2: case 4: case 5: at += 8; break;
        case 6: {
            const std::string text = field.value.string()->toUtf8();
            const std::vector<uint8_t> utf8(text.begin(), text.end());
            ASSERT_EQ(u32(at), utf8.size()) << "field " << field.number;
            ASSERT_TRUE(std::equal(utf8.begin(), utf8.end(), frame.begin() + long(at) + 4)) << "field " << field.number;
            at += 4 + utf8.size();
            break;
        }
        // The length does not count its own four bytes. The small nested message has 18: id, count
        // and a 10-byte field.
        case 8: at += 4 + u32(at); break;
        default: FAIL() << "tag " << int(tag) << " at byte " << at;
        }
    }
    // Ending exactly at the end shows that no bytes follow the last field.
    EXPECT_EQ(at, frame.size());
    VLMsg decoded;
    ASSERT_EQ(VLMsgCodec::decode(frame, decoded), VL_STATUS_SUCCESS);
    EXPECT_EQ(decoded, message);
}

TEST(VLMsgCodec, FrameLengthReadsTheHeaderOnly)
{
    std::vector<uint8_t> frame = fromHex(kSampleFrameHex);
    uint32_t total = 0;
    // The length passed covers the header alone, yet the total reported is that of the whole
    // frame, so a reader can learn how much to wait for before the body arrives.
    ASSERT_EQ(VLMsgCodec::frameLength(frame.data(), VLMsgCodec::kHeaderBytes, total), VL_STATUS_SUCCESS);
    EXPECT_EQ(total, frame.size());
    EXPECT_EQ(VLMsgCodec::frameLength(frame.data(), VLMsgCodec::kHeaderBytes - 1, total), VL_STATUS_PARSE_ERROR);
    // The frame's 155 bytes exceed the cap of 100, which is told apart from a malformed header.
    EXPECT_EQ(VLMsgCodec::frameLength(frame.data(), VLMsgCodec::kHeaderBytes, total, 100), VL_STATUS_TOO_LARGE);
}

TEST(VLMsgCodec, RejectsMalformedFrames)
{
    const std::vector<uint8_t> good = fromHex(kSampleFrameHex);
    // Offsets of the fields to damage: two 9-byte fields come before "pw". From a field's start,
    // its tag is at +4 and its length at +5; in a nested message the id follows at +9 and the
    // field count at +13. Changing the sample frame means recomputing both.
    const size_t stringField = 16 + 9 + 9;   // field 10, "pw"
    const size_t nestedField = 16 + 88;      // field 12
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        vl_status expected;
    };
    // Each case damages one thing in a fresh copy. With "string length short", the left-over "w"
    // and the nine bytes of field 5 read as two empty fields, after which the layout is in step
    // again; the count of 12 is then used up before field 14, and its bytes remain unread.
    const Case cases[] = {
        {"empty input", [](auto& f) { f.clear(); }, VL_STATUS_PARSE_ERROR},
        {"header cut short", [](auto& f) { f.resize(15); }, VL_STATUS_PARSE_ERROR},
        {"bad magic", [](auto& f) { f[0] = 'X'; }, VL_STATUS_PARSE_ERROR},
        {"unknown version", [](auto& f) { f[2] = 2; }, VL_STATUS_PARSE_ERROR},
        {"reserved flags set", [](auto& f) { f[3] = 1; }, VL_STATUS_PARSE_ERROR},
        {"total below header", [](auto& f) { putU32(f, 4, 15); }, VL_STATUS_PARSE_ERROR},
        {"total over the cap", [](auto& f) { putU32(f, 4, VLMsgCodec::kMaxFrameBytes + 1); }, VL_STATUS_TOO_LARGE},
        {"total 4 GiB", [](auto& f) { putU32(f, 4, 0xFFFFFFFF); }, VL_STATUS_TOO_LARGE},
        {"truncated body", [](auto& f) { f.pop_back(); }, VL_STATUS_PARSE_ERROR},
        {"bytes after the frame", [](auto& f) { f.push_back(0); }, VL_STATUS_PARSE_ERROR},
        {"total says less than sent",
         [](auto& f) { f.push_back(0); putU32(f, 4, static_cast<uint32_t>(f.size() - 1)); }, VL_STATUS_PARSE_ERROR},
        {"field count impossible", [](auto& f) { putU32(f, 12, 0xFFFFFFFF); }, VL_STATUS_PARSE_ERROR},
        {"field count one short", [](auto& f) { putU32(f, 12, 11); }, VL_STATUS_PARSE_ERROR},
        {"field count one more", [](auto& f) { putU32(f, 12, 13); }, VL_STATUS_PARSE_ERROR},
        {"unknown type tag", [&](auto& f) { f[stringField + 4] = 9; }, VL_STATUS_PARSE_ERROR},
        {"string length past the end", [&](auto& f) { putU32(f, stringField + 5, 0x7FFFFFFF); }, VL_STATUS_PARSE_ERROR},
        {"string length short", [&](auto& f) { putU32(f, stringField + 5, 1); }, VL_STATUS_PARSE_ERROR},
        {"nested length below its head", [&](auto& f) { putU32(f, nestedField + 5, 7); }, VL_STATUS_PARSE_ERROR},
        {"nested length past the end", [&](auto& f) { putU32(f, nestedField + 5, 0xFFFFFFF0); }, VL_STATUS_PARSE_ERROR},
        {"nested fields short of their length", [&](auto& f) { putU32(f, nestedField + 13, 0); }, VL_STATUS_PARSE_ERROR},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> frame = good;
        c.damage(frame);
        // The target starts with content of its own, so that a decode which fails halfway and has
        // already cleared or filled it is noticed.
        VLMsg out(77);
        out.add(1, "kept");
        VLMsg before = out;
        EXPECT_EQ(VLMsgCodec::decode(frame.data(), frame.size(), out), c.expected) << c.name;
        EXPECT_EQ(out, before) << c.name << ": a failed decode must leave the target alone";
    }
}

TEST(VLMsgCodec, BoundsNestingDepth)
{
    VLMsg deepest = nestedChain(VLMsgCodec::kMaxNestingDepth);
    std::vector<uint8_t> frame;
    ASSERT_EQ(VLMsgCodec::encode(deepest, frame), VL_STATUS_SUCCESS);
    VLMsg decoded;
    ASSERT_EQ(VLMsgCodec::decode(frame, decoded), VL_STATUS_SUCCESS);
    EXPECT_EQ(decoded, deepest);

    // One wrapper more than allowed. The frame still holds the bytes of the encode above, so its
    // being empty shows that a failed encode clears its output.
    EXPECT_EQ(VLMsgCodec::encode(nestedChain(VLMsgCodec::kMaxNestingDepth + 1), frame), VL_STATUS_TOO_LARGE);
    EXPECT_TRUE(frame.empty());

    // A hand-made frame one level deeper than allowed: the deepest message wrapped once more.
    std::vector<uint8_t> body = VLMsgCodec::encode(deepest);
    // The encoder refuses this depth, so the frame is put together by hand, beginning with a copy
    // of the header whose total, id and count are replaced below.
    std::vector<uint8_t> spliced(body.begin(), body.begin() + 16);
    spliced.insert(spliced.end(), {7, 0, 0, 0, 8});           // field 7, message
    // A nested message has no magic or total, just id and count, 8 bytes in place of the 16-byte
    // header.
    uint32_t nestedLength = static_cast<uint32_t>(body.size() - 16 + 8);
    for (int i = 0; i < 4; ++i) spliced.push_back(static_cast<uint8_t>(nestedLength >> (8 * i)));
    spliced.insert(spliced.end(), body.begin() + 8, body.end()); // id, count, fields of deepest
    putU32(spliced, 4, static_cast<uint32_t>(spliced.size()));
    putU32(spliced, 8, 99);
    putU32(spliced, 12, 1);
    EXPECT_EQ(VLMsgCodec::decode(spliced, decoded), VL_STATUS_TOO_LARGE);
}

TEST(VLMsgCodec, BoundsFieldCountAndFrameSize)
{
    // Many tiny fields: at the limit decoding works, one more is refused before allocating.
    std::vector<uint8_t> frame(16 + 5 * size_t{VLMsgCodec::kMaxFieldsPerFrame + 1}, 0);
    frame[0] = 0x56; frame[1] = 0x4C; frame[2] = 1;
    // Five bytes make an empty field: a number and tag 0, already there from the zero fill. Just
    // the low byte of the number is set, so numbers repeat after 256, which the decoder accepts.
    for (size_t i = 0; i <= VLMsgCodec::kMaxFieldsPerFrame; ++i)
        frame[16 + 5 * i] = static_cast<uint8_t>(i);
    putU32(frame, 4, static_cast<uint32_t>(frame.size()));
    putU32(frame, 12, VLMsgCodec::kMaxFieldsPerFrame + 1);
    VLMsg decoded;
    EXPECT_EQ(VLMsgCodec::decode(frame, decoded), VL_STATUS_TOO_LARGE);
    // Dropping the last field takes five bytes; total and count must follow, or the frame would be
    // refused as malformed instead of testing the limit.
    frame.resize(frame.size() - 5);
    putU32(frame, 4, static_cast<uint32_t>(frame.size()));
    putU32(frame, 12, VLMsgCodec::kMaxFieldsPerFrame);
    ASSERT_EQ(VLMsgCodec::decode(frame, decoded), VL_STATUS_SUCCESS);
    EXPECT_EQ(decoded.getFieldCount(), static_cast<int>(VLMsgCodec::kMaxFieldsPerFrame));

    VLMsg big;
    // The payload alone is as large as a whole frame may be; header, number, tag and length put it
    // 25 bytes over.
    big.add(1, VLBytes(VLMsgCodec::kMaxFrameBytes, 0));
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(VLMsgCodec::encode(big, out), VL_STATUS_TOO_LARGE);
    EXPECT_TRUE(out.empty());
    // This form returns no status, so an empty result is its sign of failure.
    EXPECT_TRUE(VLMsgCodec::encode(big).empty());

    // A smaller cap (an advert datagram's 1024 bytes) applies both ways.
    VLMsg advert;
    // The frame is 16 + 5 + 4 + 1100 = 1125 bytes, over the 1024 given but far below the default
    // cap used to encode it for the decode check.
    advert.add(13, std::string(1100, 'a'));
    EXPECT_EQ(VLMsgCodec::encode(advert, out, 1024), VL_STATUS_TOO_LARGE);
    EXPECT_EQ(VLMsgCodec::decode(VLMsgCodec::encode(advert), decoded, 1024), VL_STATUS_TOO_LARGE);
}

TEST(VLMsgCodec, InvalidUtf8InAStringFieldReadsAsReplacement)
{
    // FF never occurs in UTF-8. The frame is otherwise well formed, 16 + 5 + 4 + 3 = 28 bytes
    // (1C), so the bad byte costs one character and not the message.
    std::vector<uint8_t> frame = fromHex("56 4C 01 00 1C 00 00 00 00 00 00 00 01 00 00 00"
                                         "01 00 00 00 06  03 00 00 00  61 FF 62");
    VLMsg decoded;
    ASSERT_EQ(VLMsgCodec::decode(frame, decoded), VL_STATUS_SUCCESS);
    EXPECT_EQ(decoded.getString(1), VLString(u"a\uFFFDb"));
}

TEST(VLMsgCodec, SurvivesDeterministicMutations)
{
    VLMsg rich = sampleMessage();
    rich.add(20, nestedChain(3)).add(21, std::string(300, 'z'));
    const std::vector<std::vector<uint8_t>> seeds = {fromHex(kSampleFrameHex), VLMsgCodec::encode(rich)};
    // The fixed seed repeats the same edits on every run, so the round number in a failure is
    // enough to find its frame again.
    std::mt19937 random(20240611);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> frame = seeds[round % seeds.size()];
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 4) {
            case 0: frame[random() % frame.size()] = static_cast<uint8_t>(random()); break;
            case 1: frame[random() % frame.size()] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
            // The new size is between 1 and the old one. A frame never becomes empty, which would
            // make the next edit divide by zero.
            case 2: frame.resize(random() % frame.size() + 1); break;
            default: frame.insert(frame.begin() + static_cast<long>(random() % frame.size()), static_cast<uint8_t>(random())); break;
            }
        }
        // Keep the length field honest half the time so mutations reach the fields.
        if (round % 2 == 0 && frame.size() >= 8)
            putU32(frame, 4, static_cast<uint32_t>(frame.size()));
        VLMsg decoded;
        vl_status status = VLMsgCodec::decode(frame.data(), frame.size(), decoded);
        // Any of these three results is fine for a mutated frame; a crash, a hang or another
        // status is not.
        ASSERT_TRUE(status == VL_STATUS_SUCCESS || status == VL_STATUS_PARSE_ERROR || status == VL_STATUS_TOO_LARGE)
            << "round " << round << " status " << std::hex << status;
        if (status == VL_STATUS_SUCCESS) {
            ++accepted;
            VLMsg again;
            // Whatever was accepted must encode and decode again. Bytes are not compared with the
            // mutated frame: an invalid text byte comes back as U+FFFD, three bytes long.
            ASSERT_EQ(VLMsgCodec::decode(VLMsgCodec::encode(decoded), again), VL_STATUS_SUCCESS) << round;
            // Counts are compared rather than messages, as a mutated double may have become a NaN.
            EXPECT_EQ(again.getFieldCount(), decoded.getFieldCount()) << round;
        }
    }
    EXPECT_GT(accepted, 0); // some mutations (a changed value byte) still make valid frames
}
