// SHA-224/256/384/512 (FIPS 180-4), SHA-256 with the processor's SHA instructions where present.
// Byte counts are kept in 64 bits (128 bits for the 512
// family) and the padding writes the full-width bit length, so digests are right for inputs
// of any size and for any way of splitting them across updates.
#include "sha2.h"

#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

// One buffering and padding layer serves all four digests, and two compression functions do the
// work below it. SHA-224 and SHA-384 run on the SHA-256 and SHA-512 engines and differ only in
// their initial state and in how many state words they write out. A context goes through init, any
// number of updates and one final: update hands full blocks to transform and keeps the tail in the
// context, and final pads that tail. Overloads of transform and addLength, picked by the context
// type, join the shared templates to the right engine. On x86-64, transform chooses between the
// portable rounds and the processor's instructions at run time.
constexpr uint32_t kSha224Init[8] = {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939,
                                     0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};
constexpr uint32_t kSha256Init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr uint64_t kSha384Init[8] = {0xcbbb9d5dc1059ed8ULL, 0x629a292a367cd507ULL, 0x9159015a3070dd17ULL,
                                     0x152fecd8f70e5939ULL, 0x67332667ffc00b31ULL, 0x8eb44a8768581511ULL,
                                     0xdb0c2e0d64f98fa7ULL, 0x47b5481dbefa4fa4ULL};
constexpr uint64_t kSha512Init[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                                     0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                                     0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

// compressWithShaExtensions also loads this table four entries at a time, so the entries must stay
// contiguous and in round order.
constexpr uint32_t kSha256Rounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint64_t kSha512Rounds[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL};

// n must lie strictly between 0 and the word's width, since a shift by the full width is
// undefined; every amount in the family tables does. Rotating the 32-bit value 1 right by 2 gives
// 0x40000000.
template <typename Word>
constexpr Word rotr(Word x, unsigned n)
{
    return static_cast<Word>((x >> n) | (x << (sizeof(Word) * 8 - n)));
}

// Assembling the word byte by byte makes the result independent of the host's byte order and of
// the alignment of p. The bytes 01 02 03 04 give 0x01020304.
template <typename Word>
Word loadBigEndian(const unsigned char* p)
{
    Word w = 0;
    for (size_t i = 0; i < sizeof(Word); ++i)
        w = static_cast<Word>((w << 8) | p[i]);
    return w;
}

template <typename Word>
void storeBigEndian(Word w, unsigned char* p)
{
    // Runs from the last byte to the first, taking the lowest eight bits each time. The test comes
    // before the decrement, so the unsigned index ends the loop at 0 without wrapping into the
    // body.
    for (size_t i = sizeof(Word); i-- > 0;) {
        p[i] = static_cast<unsigned char>(w);
        w = static_cast<Word>(w >> 8);
    }
}

// The constants that tell the two compression functions apart: word type, round constants
// and the rotate/shift amounts of the four sigma functions.
struct Sha256Family {
    using Word = uint32_t;
    static constexpr const Word* kRounds = kSha256Rounds;
    static constexpr int kRoundCount = 64;
    static constexpr unsigned kBigSigma0[3] = {2, 13, 22};
    static constexpr unsigned kBigSigma1[3] = {6, 11, 25};
    static constexpr unsigned kSmallSigma0[3] = {7, 18, 3};
    static constexpr unsigned kSmallSigma1[3] = {17, 19, 10};
};

// The same shape as Sha256Family, so compress takes either. kRoundCount sizes the message schedule
// and bounds the reads from kRounds, so it must match the table's length.
struct Sha512Family {
    using Word = uint64_t;
    static constexpr const Word* kRounds = kSha512Rounds;
    static constexpr int kRoundCount = 80;
    static constexpr unsigned kBigSigma0[3] = {28, 34, 39};
    static constexpr unsigned kBigSigma1[3] = {14, 18, 41};
    static constexpr unsigned kSmallSigma0[3] = {1, 8, 7};
    static constexpr unsigned kSmallSigma1[3] = {19, 61, 6};
};

// Two rotations and a third rotation (big sigma) or shift (small sigma).
template <typename Word>
constexpr Word bigSigma(Word x, const unsigned (&n)[3])
{
    return rotr(x, n[0]) ^ rotr(x, n[1]) ^ rotr(x, n[2]);
}

template <typename Word>
constexpr Word smallSigma(Word x, const unsigned (&n)[3])
{
    // The last term is a plain shift, so its upper bits are filled with zeros instead of wrapping
    // around.
    return rotr(x, n[0]) ^ rotr(x, n[1]) ^ (x >> n[2]);
}

// Portable compression of one block into h. All additions rely on unsigned wrap-around, which
// gives the arithmetic modulo 2^32 or 2^64 that the algorithm prescribes.
template <typename Family>
void compress(typename Family::Word h[8], const unsigned char* block)
{
    using Word = typename Family::Word;
    Word w[Family::kRoundCount];
    for (int i = 0; i < 16; ++i)
        w[i] = loadBigEndian<Word>(block + sizeof(Word) * i);
    // Each further word depends on four earlier ones: w[16] is built from w[0], w[1], w[9] and
    // w[14]. The words must therefore be filled in ascending order.
    for (int i = 16; i < Family::kRoundCount; ++i)
        w[i] = w[i - 16] + smallSigma(w[i - 15], Family::kSmallSigma0) + w[i - 7]
            + smallSigma(w[i - 2], Family::kSmallSigma1);
    // k is the eighth working variable, since the name h is taken by the state array.
    Word a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < Family::kRoundCount; ++i) {
        // The bracketed term takes the bits of f where e is 1 and the bits of g where e is 0.
        const Word t1 = k + bigSigma(e, Family::kBigSigma1) + ((e & f) ^ (~e & g))
            + Family::kRounds[i] + w[i];
        // The bracketed term is the majority of a, b and c at each bit.
        const Word t2 = bigSigma(a, Family::kBigSigma0) + ((a & b) ^ (a & c) ^ (b & c));
        // The order matters: each variable is copied onward before it is overwritten, and e needs
        // d before d takes the value of c.
        k = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
    }
    // The block's result is added to the state it started from, which is why the rounds work on
    // copies.
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += k;
}

// Counts bytes, not bits; finish converts. Bytes still waiting in the buffer are not included
// until then.
void addLength(sha256_ctx* ctx, uint64_t bytes)
{
    ctx->totalLength += bytes;
}

void addLength(sha512_ctx* ctx, uint64_t bytes)
{
    const uint64_t before = ctx->totalLengthLow;
    ctx->totalLengthLow += bytes;
    // An unsigned sum smaller than its old value has wrapped, so one is carried. A low half of
    // 2^64 - 64 plus 128 becomes 64, and the high half grows by one.
    if (ctx->totalLengthLow < before)
        ++ctx->totalLengthHigh;
}

#if defined(__x86_64__)
// The processor's SHA-256 instructions, where it has them: several times the speed of the
// portable rounds. The state is kept in the order the instructions want (ABEF, CDGH).
__attribute__((target("sha,sse4.1,ssse3"))) void compressWithShaExtensions(uint32_t h[8],
                                                                         const unsigned char* data,
                                                                         size_t blocks)
{
    // Reverses the bytes within each 32-bit lane, turning the big-endian message words into native
    // ones.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The register names in these comments read from the highest lane to the lowest. This shuffle
    // gives CDAB and the next one EFGH, from which the two steps after them pick their halves.
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0xB1);
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4)), 0x1B);
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8); // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);      // CDGH
    for (size_t b = 0; b < blocks; ++b, data += SHA256_BLOCK_SIZE) {
        const __m128i abefSaved = state0;
        const __m128i cdghSaved = state1;
        __m128i words[4];
        // Sixteen groups of four make the 64 rounds. words[] is a ring of the latest sixteen
        // schedule words, and g % 4 selects the four used now.
        for (int g = 0; g < 16; ++g) {
            // Four rounds per group; the message schedule runs ahead in words[].
            __m128i& current = words[g % 4];
            if (g < 4)
                current = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g)), byteSwap);
            __m128i message = _mm_add_epi32(current, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSha256Rounds + 4 * g)));
            // One instruction does two rounds with the two low lanes of message and returns the
            // new ABEF; the old ABEF then serves as CDGH. The second call swaps the roles back, so
            // after four rounds both names fit again.
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            // Completes the four words for the next group. At g = 3 the aligned pair supplies w[9]
            // to w[12], the terms seven places back for w[16] to w[19], and msg2 adds the small
            // sigma of the words two places back. Group 15 has no successor, so this stops at 14.
            if (g >= 3 && g <= 14) {
                __m128i& next = words[(g + 1) % 4];
                next = _mm_add_epi32(next, _mm_alignr_epi8(current, words[(g + 3) % 4], 4));
                next = _mm_sha256msg2_epu32(next, current);
            }
            // Moves the two upper lanes down, where the round instruction reads its inputs.
            message = _mm_shuffle_epi32(message, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, message);
            // Starts the words that will replace the previous group three groups later. It must
            // follow the step above, which still reads that group's unmodified words. The last
            // words needed, w[60] to w[63], are started at g = 12.
            if (g >= 1 && g <= 12) {
                __m128i& previous = words[(g + 3) % 4];
                previous = _mm_sha256msg1_epu32(previous, current);
            }
        }
        state0 = _mm_add_epi32(state0, abefSaved);
        state1 = _mm_add_epi32(state1, cdghSaved);
    }
    tmp = _mm_shuffle_epi32(state0, 0x1B);       // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);    // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0); // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);    // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), state1);
}

// The answer is computed once, in a static whose initialization is thread-safe. It must cover
// every feature named in the target attribute of compressWithShaExtensions, because a processor
// lacking one would fault on its instructions.
bool hasShaExtensions()
{
    static const bool has = [] {
        unsigned eax, ebx, ecx, edx;
        if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
            return false;
        // Both flags are taken out now, since the second query overwrites ecx.
        const bool sse41 = (ecx & bit_SSE4_1) != 0;
        const bool ssse3 = (ecx & bit_SSSE3) != 0;
        if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
            return false;
        return sse41 && ssse3 && (ebx & bit_SHA) != 0;
    }();
    return has;
}
#endif

// Changes only the chaining state; buffered bytes and byte counts are the caller's business. A
// count of zero blocks leaves the state as it was.
void transform(sha256_ctx* ctx, const unsigned char* data, size_t blocks)
{
#if defined(__x86_64__)
    if (hasShaExtensions()) {
        compressWithShaExtensions(ctx->h, data, blocks);
        return;
    }
#endif
    for (size_t i = 0; i < blocks; ++i)
        compress<Sha256Family>(ctx->h, data + i * SHA256_BLOCK_SIZE);
}

void transform(sha512_ctx* ctx, const unsigned char* data, size_t blocks)
{
    for (size_t i = 0; i < blocks; ++i)
        compress<Sha512Family>(ctx->h, data + i * SHA512_BLOCK_SIZE);
}

// Buffers a partial block and runs whole blocks straight from the caller's data.
template <typename Context, size_t kBlock>
void update(Context* ctx, const unsigned char* data, size_t length)
{
    // Also keeps a null pointer that comes with a zero length away from memcpy.
    if (length == 0)
        return;
    // Between calls this stays below kBlock, because a block that becomes full is compressed at
    // once. With 64-byte blocks, 60 bytes buffered and 100 new ones, 4 bytes complete the buffer,
    // one whole block runs directly from the input and 32 bytes remain.
    const size_t buffered = ctx->length;
    const size_t toBuffer = kBlock - buffered < length ? kBlock - buffered : length;
    std::memcpy(ctx->block + buffered, data, toBuffer);
    if (buffered + length < kBlock) {
        ctx->length = static_cast<uint32_t>(buffered + length);
        return;
    }
    transform(ctx, ctx->block, 1);
    const unsigned char* rest = data + toBuffer;
    const size_t restLength = length - toBuffer;
    const size_t wholeBlocks = restLength / kBlock;
    transform(ctx, rest, wholeBlocks);
    const size_t remainder = restLength % kBlock;
    std::memcpy(ctx->block, rest + wholeBlocks * kBlock, remainder);
    ctx->length = static_cast<uint32_t>(remainder);
    // The extra one is the buffered block. In the example above this adds 128, and the 32 bytes
    // left over are counted later.
    addLength(ctx, static_cast<uint64_t>(wholeBlocks + 1) * kBlock);
}

// Pads with 0x80, zeros and the message length in bits (64 bits for the 256 family, 128 for
// the 512 family), processes the last one or two blocks and writes the digest words.
template <typename Context, size_t kBlock, size_t kLengthBytes>
void finish(Context* ctx, unsigned char* digest, size_t digestWords)
{
    const size_t buffered = ctx->length;
    // The 0x80 byte and the length field must fit behind the tail. In a 64-byte block 55 buffered
    // bytes still fit, as 55 + 1 + 8 = 64, while 56 need a second block; for the 512 family the
    // limit is 111.
    const size_t blocks = buffered + 1 + kLengthBytes > kBlock ? 2 : 1;
    const size_t end = blocks * kBlock;
    // Zeroes from the tail to the end of the last block, so the marker byte has to be written
    // afterwards. The context's block array must have room for two blocks.
    std::memset(ctx->block + buffered, 0, end - buffered);
    ctx->block[buffered] = 0x80;
    // Brings the total up to the whole message. This and the transform below alter the context, so
    // it needs a new init before it can hash another message.
    addLength(ctx, buffered);
    if constexpr (kLengthBytes == 8) {
        storeBigEndian<uint64_t>(ctx->totalLength << 3, ctx->block + end - 8);
    } else {
        // Multiplying by 8 pushes the top three bits of the low half into the high half.
        const uint64_t bitsHigh = (ctx->totalLengthHigh << 3) | (ctx->totalLengthLow >> 61);
        storeBigEndian<uint64_t>(bitsHigh, ctx->block + end - 16);
        storeBigEndian<uint64_t>(ctx->totalLengthLow << 3, ctx->block + end - 8);
    }
    transform(ctx, ctx->block, blocks);
    for (size_t i = 0; i < digestWords; ++i)
        storeBigEndian(ctx->h[i], digest + i * sizeof(ctx->h[0]));
}

// Clearing the whole context sets the buffered length and the totals to zero, which update and
// finish rely on.
template <typename Context, typename Word>
void start(Context* ctx, const Word (&init)[8])
{
    std::memset(ctx, 0, sizeof *ctx);
    std::memcpy(ctx->h, init, sizeof init);
}


// Init, one update and final on a context of its own.
template <typename Context>
void digestOnce(void (*init)(Context*), void (*update)(Context*, const unsigned char*, size_t),
                void (*final)(Context*, unsigned char*), const unsigned char* data, size_t length,
                unsigned char* digest)
{
    // The context is local and the digest is written last, after all input has been read, so
    // digest may overlap data.
    Context ctx;
    init(&ctx);
    update(&ctx, data, length);
    final(&ctx, digest);
}

} // namespace

extern "C" {

// Runs whole blocks through the compression alone. They do not enter the byte count that
// sha256_final puts into the padding.
void sha256_transf(sha256_ctx* ctx, const unsigned char* data, size_t blockCount)
{
    transform(ctx, data, blockCount);
}

void sha512_transf(sha512_ctx* ctx, const unsigned char* data, size_t blockCount)
{
    transform(ctx, data, blockCount);
}

void sha224_init(sha224_ctx* ctx) { start(ctx, kSha224Init); }
void sha256_init(sha256_ctx* ctx) { start(ctx, kSha256Init); }
void sha384_init(sha384_ctx* ctx) { start(ctx, kSha384Init); }
void sha512_init(sha512_ctx* ctx) { start(ctx, kSha512Init); }

// Same engine and buffering as SHA-256; the difference lies in the state that sha224_init loaded.
void sha224_update(sha224_ctx* ctx, const unsigned char* data, size_t length)
{
    update<sha256_ctx, SHA256_BLOCK_SIZE>(ctx, data, length);
}

void sha256_update(sha256_ctx* ctx, const unsigned char* data, size_t length)
{
    update<sha256_ctx, SHA256_BLOCK_SIZE>(ctx, data, length);
}

void sha384_update(sha384_ctx* ctx, const unsigned char* data, size_t length)
{
    update<sha512_ctx, SHA512_BLOCK_SIZE>(ctx, data, length);
}

void sha512_update(sha512_ctx* ctx, const unsigned char* data, size_t length)
{
    update<sha512_ctx, SHA512_BLOCK_SIZE>(ctx, data, length);
}

// Writes seven of the eight state words, 28 bytes, and leaves out the last.
void sha224_final(sha224_ctx* ctx, unsigned char* digest)
{
    finish<sha256_ctx, SHA256_BLOCK_SIZE, 8>(ctx, digest, 7);
}

// Writes all eight words, 32 bytes.
void sha256_final(sha256_ctx* ctx, unsigned char* digest)
{
    finish<sha256_ctx, SHA256_BLOCK_SIZE, 8>(ctx, digest, 8);
}

// Writes six of the eight 64-bit words, 48 bytes.
void sha384_final(sha384_ctx* ctx, unsigned char* digest)
{
    finish<sha512_ctx, SHA512_BLOCK_SIZE, 16>(ctx, digest, 6);
}

// The 16 is the size of the length field in bytes, which selects the 128-bit branch in finish. The
// digest takes 64 bytes.
void sha512_final(sha512_ctx* ctx, unsigned char* digest)
{
    finish<sha512_ctx, SHA512_BLOCK_SIZE, 16>(ctx, digest, 8);
}

void sha224(const unsigned char* data, size_t length, unsigned char* digest)
{
    digestOnce<sha224_ctx>(sha224_init, sha224_update, sha224_final, data, length, digest);
}

void sha256(const unsigned char* data, size_t length, unsigned char* digest)
{
    digestOnce<sha256_ctx>(sha256_init, sha256_update, sha256_final, data, length, digest);
}

void sha384(const unsigned char* data, size_t length, unsigned char* digest)
{
    digestOnce<sha384_ctx>(sha384_init, sha384_update, sha384_final, data, length, digest);
}

void sha512(const unsigned char* data, size_t length, unsigned char* digest)
{
    digestOnce<sha512_ctx>(sha512_init, sha512_update, sha512_final, data, length, digest);
}

} // extern "C"
