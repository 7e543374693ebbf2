// SHA-2 digests against the standard's examples, fed whole and in pieces across block edges.
#include <Basalt/sha2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using OneShot = void (*)(const unsigned char*, size_t, unsigned char*);

// One row per digest, so the same checks run over all four; digestBytes says how much of the
// output buffer is valid.
struct Algorithm {
    const char* name;
    OneShot digest;
    size_t digestBytes;
};

// The order matters: the expected digests below refer to a row by its index (0 for SHA-224 up to 3
// for SHA-512), and the split test uses the same positions.
const Algorithm kAlgorithms[] = {
    {"SHA-224", sha224, SHA224_DIGEST_SIZE},
    {"SHA-256", sha256, SHA256_DIGEST_SIZE},
    {"SHA-384", sha384, SHA384_DIGEST_SIZE},
    {"SHA-512", sha512, SHA512_DIGEST_SIZE},
};

std::string hex(const unsigned char* bytes, size_t n)
{
    std::string out;
    // Two digits plus the terminator that snprintf writes. The %02x keeps leading zeros, so 0x0a
    // becomes "0a" and the text always has 2 * n characters.
    char pair[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        out += pair;
    }
    return out;
}

std::string digestOf(const Algorithm& algorithm, const std::string& message)
{
    // Sized for the longest digest. Shorter ones leave the tail uninitialised, so only digestBytes
    // bytes may be read.
    unsigned char digest[SHA512_DIGEST_SIZE];
    algorithm.digest(reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest);
    return hex(digest, algorithm.digestBytes);
}

// Feeds the message in pieces of the given sizes, cycling through them.
template <typename Context>
std::string digestInPieces(void (*init)(Context*), void (*update)(Context*, const unsigned char*, size_t),
                           void (*final)(Context*, unsigned char*), size_t digestBytes,
                           const std::string& message, const std::vector<size_t>& pieces)
{
    Context ctx;
    init(&ctx);
    size_t offset = 0;
    // The loop ends by offset, so an empty message goes from init straight to final without an
    // update. The list of pieces must not be empty, and at least one size must be above zero, or
    // the loop never ends.
    for (size_t i = 0; offset < message.size(); ++i) {
        // The last piece is cut to what is left: 1000 bytes in pieces of 3 and 200 reach offset
        // 815 after nine pieces, and the tenth is 185 bytes instead of 200.
        const size_t n = std::min(pieces[i % pieces.size()], message.size() - offset);
        update(&ctx, reinterpret_cast<const unsigned char*>(message.data()) + offset, n);
        offset += n;
    }
    unsigned char digest[SHA512_DIGEST_SIZE];
    final(&ctx, digest);
    return hex(digest, digestBytes);
}

// 56 bytes plus the 0x80 marker and the 8-byte length make 65, one more than a block, so padding
// spills into a second block. The 112-byte text below does the same for SHA-512, whose length
// field has 16 bytes: 112 + 1 + 16 = 129.
const std::string kTwoBlock256 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kTwoBlock512 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
                                 "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

TEST(Sha2, MatchesTheStandardExamples)
{
    // A million bytes are exactly 15625 blocks of 64, so for SHA-224/256 the padding fills a block
    // of its own; with 128-byte blocks, 64 bytes are left over.
    const std::string millionA(1000000, 'a');
    // Messages are held by pointer to avoid copying the million bytes into several rows, so the
    // strings must outlive the table.
    struct Case {
        size_t algorithm;
        const std::string* message;
        const char* expected;
    };
    const std::string empty, abc = "abc";
    const Case cases[] = {
        {0, &empty, "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {0, &abc, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {0, &kTwoBlock256, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
        {0, &millionA, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
        {1, &empty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {1, &abc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {1, &kTwoBlock256, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {1, &millionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {2, &empty, "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {2, &abc, "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {2, &kTwoBlock512, "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {2, &millionA, "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
        {3, &empty, "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {3, &abc, "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {3, &kTwoBlock512, "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {3, &millionA, "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    for (const Case& c : cases) {
        const Algorithm& a = kAlgorithms[c.algorithm];
        EXPECT_EQ(digestOf(a, *c.message), c.expected) << a.name << " of " << c.message->size() << " bytes";
    }
}

TEST(Sha2, SplitFeedingAcrossBlockEdgesMatchesOneShot)
{
    // 1000 bytes of varied content; lengths around the padding edges are checked too (55/56
    // bytes need one/two final blocks for SHA-256, 111/112 for SHA-512).
    std::string message;
    // 37 is odd, so the bytes repeat only after 256 positions. Neighbouring blocks therefore
    // differ, and a block that was skipped or fed twice would change the digest.
    for (int i = 0; i < 1000; ++i)
        message += static_cast<char>((i * 37 + 11) & 0xFF);
    // Sizes just below, at and above 64 move the buffered remainder across the block edge. {127,
    // 1, 128, 129} does this for 128-byte blocks: 127 + 1 completes a block, 128 is a whole one,
    // and 129 leaves a byte over. {3, 200} puts a piece longer than a block behind a partly filled
    // buffer.
    const std::vector<std::vector<size_t>> splits = {{1}, {63}, {64}, {65}, {127, 1, 128, 129}, {3, 200}};
    for (size_t length : {0, 55, 56, 63, 64, 111, 112, 127, 128, 129, 1000}) {
        const std::string m = message.substr(0, length);
        for (const auto& pieces : splits) {
            EXPECT_EQ(digestInPieces<sha224_ctx>(sha224_init, sha224_update, sha224_final, 28, m, pieces),
                      digestOf(kAlgorithms[0], m)) << length;
            EXPECT_EQ(digestInPieces<sha256_ctx>(sha256_init, sha256_update, sha256_final, 32, m, pieces),
                      digestOf(kAlgorithms[1], m)) << length;
            EXPECT_EQ(digestInPieces<sha384_ctx>(sha384_init, sha384_update, sha384_final, 48, m, pieces),
                      digestOf(kAlgorithms[2], m)) << length;
            EXPECT_EQ(digestInPieces<sha512_ctx>(sha512_init, sha512_update, sha512_final, 64, m, pieces),
                      digestOf(kAlgorithms[3], m)) << length;
        }
    }
}

TEST(Sha2, LengthCountPassesThirtyTwoBits)
{
    // A context that has already taken 2^32 bytes must pad with the full 64-bit bit count; a
    // 32-bit counter would give the digest of a much shorter message. Instead of hashing
    // 4 GiB, compare two contexts that differ only in the recorded length.
    sha256_ctx big;
    sha256_init(&big);
    // This must follow init, which sets the starting state. 2^32 bytes are 2^35 bits, whose low 32
    // bits are all zero, so a truncated count would pad exactly like the empty message in small.
    // The value is also a multiple of 64, as a count of whole blocks has to be.
    big.totalLength = uint64_t{1} << 32;
    sha256_ctx small;
    sha256_init(&small);
    unsigned char a[SHA256_DIGEST_SIZE], b[SHA256_DIGEST_SIZE];
    sha256_final(&big, a);
    sha256_final(&small, b);
    EXPECT_NE(hex(a, 32), hex(b, 32));

    // The 512 family carries its byte count into the high half of its 128-bit length.
    sha512_ctx wrapped;
    sha512_init(&wrapped);
    // This is 2^64 - 2, so two more bytes bring the low half to 0 and carry 1 into the high half.
    wrapped.totalLengthLow = ~uint64_t{0} - 1;
    const unsigned char two[2] = {0, 0};
    sha512_update(&wrapped, two, 2);
    unsigned char unused[SHA512_DIGEST_SIZE];
    // Two bytes do not fill a block, so the counters are read only after final has counted them as
    // well. The checks below rely on final leaving the length fields in the context.
    sha512_final(&wrapped, unused);
    EXPECT_EQ(wrapped.totalLengthHigh, 1u);
    EXPECT_EQ(wrapped.totalLengthLow, 0u);
}

} // namespace
