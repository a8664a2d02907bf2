/*
 * Derives keys with PBKDF2-HMAC-SHA256 on its own SHA-256, whose compression runs on the
 * processor's SHA instructions when the processor reports them and shaAllowed is set, and in plain
 * C++ otherwise. paddedKeyState hashes each of the two padded key blocks once. finish completes a
 * hash from such a state. hmacOfDigest runs every later round as exactly two compressions from the
 * kept inner and outer states. pbkdf2Sha256 xors the rounds' digests into one 32-byte result;
 * randomSalt draws salts from the system generator and sameBytes compares without stopping at the
 * first difference.
 */
#include "platform/system/KeyDerivation.h"

#include <QRandomGenerator>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Set only for x86 targets, where the intrinsics and cpuid checks below compile; elsewhere
// compressPortable is the only compression.
#define TOMEVALE_SHA_EXTENSIONS 1
#endif

namespace sys {

namespace {

// SHA-256 as FIPS 180-4 gives it, with its state open: PBKDF2 hashes the two
// padded keys once and starts every round's two blocks from those states,
// where a general HMAC would hash them again each round. The program waits
// on these rounds before its splash shows.
constexpr std::uint32_t RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
    0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
    0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
    0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
    0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
    0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
constexpr std::array<std::uint32_t, 8> InitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
using State = std::array<std::uint32_t, 8>;
using Block = std::array<std::uint8_t, 64>;

// Rotates right by n; callers pass n from 2 to 25, so neither shift reaches 32.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// One SHA-256 compression of a 64-byte block into `h`, used when the SHA instructions are missing
// or disallowed.
void compressPortable(State& h, const std::uint8_t* block) {
    std::uint32_t w[64];
    // The block's 16 words are read big-endian, four bytes each.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    // Words 16 to 63 extend the schedule from earlier words; the sums wrap modulo 2^32 as unsigned
    // arithmetic does.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // `k` holds the eighth working variable, since `h` already names the state.
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + RoundConstants[i] + w[i];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the working variables back into the state ends the compression; finish and
    // hmacOfDigest go on from this state.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
}

#ifdef TOMEVALE_SHA_EXTENSIONS
// The same compression on the processor's SHA instructions, several times
// faster. The state travels as the instructions want it: ABEF and CDGH.
__attribute__((target("sha,sse4.1,ssse3"))) void compressSha(State& h, const std::uint8_t* block) {
    // Reverses the bytes within each 32-bit lane, so the block's big-endian words load in the
    // processor's order.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h.data())), 0xB1);
    __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h.data() + 4)), 0x1B);
    // The state's eight words are regrouped into the ABEF and CDGH halves that sha256rnds2 takes.
    __m128i abef = _mm_alignr_epi8(dcba, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, dcba, 0xF0);
    // Kept to add back after the 64 rounds, as the portable code adds its working variables into
    // h.
    const __m128i abefBefore = abef, cdghBefore = cdgh;

    // Four words of the schedule each; group r >= 4 is made from groups r-4 .. r-1.
    __m128i words[4];
    for (int i = 0; i < 4; ++i)
        words[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), byteSwap);
    // Sixteen groups of four rounds make the 64; `words` is a ring of four, group r living in slot
    // r & 3.
    for (int r = 0; r < 16; ++r) {
        __m128i& group = words[r & 3];
        // From the fifth group on, msg1, the word pieces from groups r-2 and r-1, and msg2 compute
        // four new schedule words in place of group r-4.
        if (r >= 4) {
            const __m128i& last = words[(r - 1) & 3];
            group = _mm_sha256msg1_epu32(group, words[(r - 3) & 3]);
            group = _mm_add_epi32(group, _mm_alignr_epi8(last, words[(r - 2) & 3], 4));
            group = _mm_sha256msg2_epu32(group, last);
        }
        // Schedule words plus their round constants; each sha256rnds2 runs two rounds on the low
        // two words, then the 0x0E shuffle brings the high two down for the next two.
        __m128i k = _mm_add_epi32(group, _mm_loadu_si128(reinterpret_cast<const __m128i*>(RoundConstants + 4 * r)));
        cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
        k = _mm_shuffle_epi32(k, 0x0E);
        abef = _mm_sha256rnds2_epu32(abef, cdgh, k);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);

    // ABEF and CDGH are turned back into the state's order before storing.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h.data()), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h.data() + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool hasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 must report SSE4.1 and SSSE3, the other instruction sets compressSha is built for.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3))
        return false;
    // Leaf 7, subleaf 0 reports the SHA extensions in EBX; a processor without that leaf gives
    // false.
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return (b & bit_SHA) != 0;
}
#endif

// Read on every compression with relaxed order: it only picks which of the two compressions runs.
std::atomic<bool> shaAllowed{true};

void compress(State& h, const std::uint8_t* block) {
#ifdef TOMEVALE_SHA_EXTENSIONS
    // cpuid is asked once, on the first compression, and the answer kept for the run.
    static const bool sha = hasShaInstructions();
    if (sha && shaAllowed.load(std::memory_order_relaxed)) {
        compressSha(h, block);
        return;
    }
#endif
    compressPortable(h, block);
}

void putWord(std::uint8_t* at, std::uint32_t word) {
    at[0] = std::uint8_t(word >> 24);
    at[1] = std::uint8_t(word >> 16);
    at[2] = std::uint8_t(word >> 8);
    at[3] = std::uint8_t(word);
}

// Hashes `message` on from `state`, which has already taken `before` bytes
// (whole blocks); the digest's 32 bytes go to `digest`.
void finish(State state, qint64 before, const QByteArray& message, std::uint8_t* digest) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.constData());
    qint64 left = message.size();
    // Whole 64-byte blocks go straight to compress; fewer than 64 bytes are left for the tail.
    for (; left >= 64; left -= 64, bytes += 64)
        compress(state, bytes);
    Block tail{};
    std::memcpy(tail.data(), bytes, size_t(left));
    // Padding starts with a single set bit right after the message.
    tail[size_t(left)] = 0x80;
    // The 64-bit length needs bytes 56 to 63: with 60 bytes left, the block with 0x80 is
    // compressed first and a zeroed block carries the length; with 20 left, one block holds both.
    if (left >= 56) {
        compress(state, tail.data());
        tail.fill(0);
    }
    // The length counts `before` too: pbkdf2Sha256 passes 64 for the padded key block already in
    // `state`, so 16 bytes of salt plus the 4-byte index give (64 + 20) * 8 = 672 bits.
    const std::uint64_t bits = std::uint64_t(before + message.size()) * 8;
    putWord(tail.data() + 56, std::uint32_t(bits >> 32));
    putWord(tail.data() + 60, std::uint32_t(bits));
    compress(state, tail.data());
    for (int i = 0; i < 8; ++i)
        putWord(digest + 4 * i, state[size_t(i)]);
}

// The state after one block of the key (hashed first when longer than a block)
// xored with `pad`.
State paddedKeyState(QByteArray key, std::uint8_t pad) {
    // A key longer than 64 bytes is replaced by its 32-byte digest; one of exactly 64 is used as
    // it is, and a shorter one leaves the rest of the block as bare `pad`, as zero padding xored
    // with it would.
    if (key.size() > 64) {
        std::uint8_t digest[32];
        finish(InitialState, 0, key, digest);
        key = QByteArray(reinterpret_cast<const char*>(digest), 32);
    }
    Block block;
    block.fill(pad);
    for (qsizetype i = 0; i < key.size(); ++i)
        block[size_t(i)] ^= std::uint8_t(key[i]);
    // Only this one compression's state is returned, so every HMAC starts from it without hashing
    // the key again.
    State state = InitialState;
    compress(state, block.data());
    return state;
}

// One HMAC of a 32-byte message from the two padded keys' states: two blocks,
// each of 32 bytes of data and the fixed padding of a 96-byte message.
void hmacOfDigest(const State& inner, const State& outer, std::uint8_t* digest) {
    // Zeroed first, so bytes 33 to 59 stay zero padding.
    Block block{};
    std::memcpy(block.data(), digest, 32);
    block[32] = 0x80;
    // The inner and outer hash each take 64 key bytes and 32 digest bytes, 96 bytes = 768 bits, so
    // this padding suits both compressions.
    putWord(block.data() + 60, 96 * 8);
    State state = inner;
    compress(state, block.data());
    for (int i = 0; i < 8; ++i)
        putWord(block.data() + 4 * i, state[size_t(i)]);
    state = outer;
    compress(state, block.data());
    // The result replaces the input in `digest`, so each round's output feeds the next.
    for (int i = 0; i < 8; ++i)
        putWord(digest + 4 * i, state[size_t(i)]);
}

}

// PBKDF2 with HMAC-SHA256 and one 32-byte block (RFC 8018).
QByteArray pbkdf2Sha256(const QString& password, const QByteArray& salt, int iterations) {
    // The password's UTF-8 bytes are the HMAC key.
    const QByteArray key = password.toUtf8();
    const State inner = paddedKeyState(key, 0x36), outer = paddedKeyState(key, 0x5c);
    std::uint8_t u[32];
    // U1 = HMAC(password, salt || INT(1)): the inner hash of the salt and the big-endian block
    // index 1, from the inner state.
    finish(inner, 64, salt + QByteArray("\0\0\0\1", 4), u);
    {
        std::uint8_t innerDigest[32];
        std::memcpy(innerDigest, u, 32);
        finish(outer, 64, QByteArray(reinterpret_cast<const char*>(innerDigest), 32), u);
    }
    // T1 starts as U1; only one block is derived, so the result is always 32 bytes.
    std::uint8_t result[32];
    std::memcpy(result, u, 32);
    // Rounds 2 to `iterations` xor each U into the result, e.g. 3 gives U1 ^ U2 ^ U3; an
    // `iterations` of 1 or less leaves U1 alone.
    for (int round = 1; round < iterations; ++round) {
        hmacOfDigest(inner, outer, u);
        for (int i = 0; i < 32; ++i)
            result[i] ^= u[i];
    }
    return QByteArray(reinterpret_cast<const char*>(result), 32);
}

// Takes effect on the next compression in any thread, through the atomic flag.
void allowShaInstructions(bool allowed) { shaAllowed = allowed; }

// Each byte is drawn separately from the system generator; `bytes` of 0 gives an empty salt.
QByteArray randomSalt(int bytes) {
    QByteArray salt(bytes, Qt::Uninitialized);
    for (char& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    return salt;
}

// Unequal sizes return at once; equal sizes are read to the end, differences ORed into `diff` with
// no early exit.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}
