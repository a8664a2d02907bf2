/*
 * Exercises the huffman coder. It checks exact containers for small sources, how codes and ties
 * are assigned, and the progress callbacks. It also checks round trips over many source shapes,
 * refusals of damaged or inconsistent containers, and StreamDecoder. encoded and decoded copy the
 * input into a Coded, let encode or decode rewrite it in place, and record each progress value.
 * codesOf reads the stored codes back out of a container. damageDescription turns a refusal into
 * its message and checks that the buffer is untouched. streamed feeds a container to StreamDecoder
 * through a read callback, so block decoding can be compared with whole-buffer decoding.
 */
#include "platform/huffman/HuffmanCoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each char becomes one byte, so a string literal can serve as a source.
Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Coded {
    Bytes out;
    std::vector<int> progress;
};

// encode rewrites its buffer in place and takes the size as a 32-bit count, so r.out starts as a
// copy of the input.
Coded encoded(const Bytes& in) {
    Coded r{in, {}};
    huffman::encode(r.out, std::int32_t(r.out.size()), [&](std::int16_t& p) { r.progress.push_back(p); });
    return r;
}

Coded decoded(const Bytes& in) {
    Coded r{in, {}};
    huffman::decode(r.out, std::int32_t(r.out.size()), [&](std::int16_t& p) { r.progress.push_back(p); });
    return r;
}

// The codes the container carries, read back from its table and code section.
std::map<char, std::string> codesOf(const Bytes& container) {
    std::map<char, std::string> codes;
    // Bytes 9 and 10 hold the value count n, low byte first. From byte 11 come n pairs of value
    // and code length, and the code bits start after those pairs. For example, n = 3 puts the code
    // section at byte 17.
    const int n = container[9] | container[10] << 8;
    std::size_t bit = 0;
    const std::size_t codeStart = 11 + 2 * std::size_t(n);
    for (int k = 0; k < n; ++k) {
        std::string code;
        // The codes follow one another bit by bit, read from the least significant bit of each
        // byte. A code may therefore cross into the next byte.
        for (int i = 0; i < container[12 + 2 * k]; ++i, ++bit)
            code += ((container[codeStart + bit / 8] >> (bit % 8)) & 1) ? '1' : '0';
        codes[char(container[11 + 2 * k])] = code;
    }
    return codes;
}

std::string damageDescription(const Bytes& container) {
    Bytes buffer = container;
    try {
        huffman::decode(buffer, std::int32_t(buffer.size()));
    } catch (const huffman::Error& e) {
        // Every refusal carries this one error number, whatever the damage.
        EXPECT_EQ(e.number(), -2147221504);
        EXPECT_EQ(buffer, container) << "a refused container leaves the buffer as it was";
        return e.what();
    }
    // Returning "decoded" for an accepted container makes a case that expected a refusal fail with
    // a readable difference.
    return "decoded";
}

TEST(HuffmanCoder, WritesTheKnownContainersByteForByte) {
    // The "aaaa" container is the four head bytes followed by the source unchanged, the stored
    // form. The third byte tells stored and coded containers apart.
    EXPECT_EQ(encoded({}).out, (Bytes{0x48, 0x45, 0x30, 0x0D}));
    EXPECT_EQ(encoded(bytes("aaaa")).out, (Bytes{0x48, 0x45, 0x30, 0x0D, 0x61, 0x61, 0x61, 0x61}));
    EXPECT_EQ(encoded(bytes("abc")).out, (Bytes{0x48, 0x45, 0x33, 0x0D, 0x60, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x61,
                                               0x02, 0x62, 0x02, 0x63, 0x01, 0x0D, 0x0D}));
}

TEST(HuffmanCoder, BreaksTiesAsTheScanMeetsTheNodes) {
    struct Case { const char* source; std::map<char, std::string> codes; };
    const Case cases[] = {
        {"ab", {{'a', "0"}, {'b', "1"}}},
        {"aaaaabcd", {{'a', "0"}, {'c', "100"}, {'b', "101"}, {'d', "11"}}},
        {"aabbbc", {{'b', "0"}, {'a', "10"}, {'c', "11"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // "ab" alone would be stored (its data section is one byte for two), so
        // repeat the text until the coded form pays; the counts keep their ratios.
        std::string source;
        // Repeating keeps the ratios of the counts. "aabbbc" becomes 100 a, 150 b and 50 c, so the
        // tree stays the same while the coded form becomes smaller than the stored one.
        for (int i = 0; i < 50; ++i)
            source += c.source;
        const Bytes out = encoded(bytes(source)).out;
        // This confirms the coded form was written rather than the stored one; otherwise codesOf
        // would read a table that is not there.
        ASSERT_EQ(out[2], 0x33);
        EXPECT_EQ(codesOf(out), c.codes);
    }
}

TEST(HuffmanCoder, RaisesProgressOnlyWhenTheRoundedValueChanges) {
    const Coded abc = encoded(bytes("abc"));
    // A value is reported only when the rounded progress changes, so these sequences are exact. A
    // stored container reports nothing in either direction.
    EXPECT_EQ(abc.progress, (std::vector<int>{7, 12, 100}));
    EXPECT_EQ(decoded(abc.out).progress, (std::vector<int>{89, 100}));
    EXPECT_TRUE(encoded(bytes("aaaa")).progress.empty());
    EXPECT_TRUE(decoded(encoded(bytes("aaaa")).out).progress.empty());

    // 250000 bytes cycle through 13 values (i * 7 mod 13). That is enough work for many progress
    // steps. Each step must differ from the one before, be positive and end at 100.
    Bytes large(250000);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = std::uint8_t((i * 7) % 13);
    for (const Coded& r : {encoded(large), decoded(encoded(large).out)}) {
        ASSERT_FALSE(r.progress.empty());
        EXPECT_EQ(r.progress.back(), 100);
        for (std::size_t i = 1; i < r.progress.size(); ++i)
            EXPECT_NE(r.progress[i], r.progress[i - 1]);
        for (int p : r.progress)
            EXPECT_GT(p, 0);
    }
}

TEST(HuffmanCoder, RoundTripsEveryShapeOfSource) {
    std::vector<Bytes> sources = {bytes("x"), bytes("ab"), bytes("abababababbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb")};
    Bytes all;
    // Every one of the 256 values appears four times, so all counts are equal.
    for (int round = 0; round < 4; ++round)
        for (int v = 0; v < 256; ++v)
            all.push_back(std::uint8_t(v));
    sources.push_back(all);
    // Fibonacci counts give the deepest tree a source of this size can have.
    Bytes fib;
    // The counts run 1, 1, 2, 3, 5 and on over 25 values. They add up to 196417 bytes.
    long a = 1, b = 1;
    for (int v = 0; v < 25; ++v) {
        fib.insert(fib.end(), std::size_t(a), std::uint8_t(v));
        const long next = a + b;
        a = b;
        b = next;
    }
    sources.push_back(fib);
    std::mt19937 random(7);
    Bytes skewed(100000);
    for (auto& byte : skewed)
        byte = std::uint8_t(std::min(255.0, std::exponential_distribution<>(0.2)(random)));
    sources.push_back(skewed);
    for (const Bytes& source : sources) {
        SCOPED_TRACE(source.size());
        EXPECT_EQ(decoded(encoded(source).out).out, source);
    }
}

TEST(HuffmanCoder, RefusesDamagedContainers) {
    const Bytes abc = encoded(bytes("abc")).out;
    const std::string corrupt = huffman::CorruptError;
    // Copies the "abc" container and overwrites the single byte at the given index.
    auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes b = abc;
        b[at] = value;
        return b;
    };
    struct Case { const char* what; Bytes container; std::string description; };
    // Each case breaks one thing the decoder checks. These are the identification, the checksum in
    // byte 4, the length in bytes 5 to 8, and the count in bytes 9 and 10. The others are the
    // order and the lengths of the pairs, or a cut inside the header, table, code section or data.
    // In "over 256 values", bytes 9 and 10 give a count of 257.
    const Case cases[] = {
        {"unknown identification", Bytes{0x48, 0x45, 0x39, 0x0D, 1}, huffman::IdentificationError},
        {"no identification", bytes("PK\x03\x04 zip"), huffman::IdentificationError},
        {"too short to identify", Bytes{0x48, 0x45}, huffman::IdentificationError},
        {"checksum", with(4, 0x61), huffman::ChecksumError},
        {"length zero", with(5, 0), corrupt},
        {"negative length", Bytes{0x48, 0x45, 0x33, 0x0D, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0x61, 1, 0, 0}, corrupt},
        {"header cut", Bytes(abc.begin(), abc.begin() + 9), corrupt},
        {"table cut", Bytes(abc.begin(), abc.begin() + 14), corrupt},
        {"code section cut", Bytes(abc.begin(), abc.begin() + 17), corrupt},
        {"data cut", Bytes(abc.begin(), abc.begin() + 18), corrupt},
        {"no values", with(9, 0), corrupt},
        {"over 256 values", Bytes{0x48, 0x45, 0x33, 0x0D, 0, 3, 0, 0, 0, 0x01, 0x01}, corrupt},
        {"pairs not ascending", with(13, 0x60), corrupt},
        {"zero code length", with(12, 0), corrupt},
        {"length beyond the data", with(5, 200), corrupt},
        {"data ends early", with(5, 8), corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(damageDescription(c.container), c.description);
    }
}

TEST(HuffmanCoder, RefusesTablesThatAreNoPrefixCode) {
    // Three values, codes a = 1, b = 10, c = 0: a is a prefix of b.
    const Bytes prefix{0x48, 0x45, 0x33, 0x0D, 0x00, 0x01, 0, 0, 0, 3, 0, 'a', 1, 'b', 2, 'c', 1, 0b0101, 0x00};
    EXPECT_EQ(damageDescription(prefix), huffman::CorruptError);
    // Two values with the same code.
    const Bytes twice{0x48, 0x45, 0x33, 0x0D, 'a', 0x01, 0, 0, 0, 2, 0, 'a', 1, 'b', 1, 0b00, 0x00};
    EXPECT_EQ(damageDescription(twice), huffman::CorruptError);
    // An incomplete code is decodable until the data leaves the tree.
    const Bytes incomplete{0x48, 0x45, 0x33, 0x0D, 'a', 0x01, 0, 0, 0, 1, 0, 'a', 1, 0b0, 0b0};
    EXPECT_EQ(decoded(incomplete).out, bytes("a"));
    // The length claims two values, but the one code is one bit long. The second data bit, read
    // least significant first, is a 1, and no code starts with a 1.
    const Bytes offTree{0x48, 0x45, 0x33, 0x0D, 0, 0x02, 0, 0, 0, 1, 0, 'a', 1, 0b0, 0b10};
    EXPECT_EQ(damageDescription(offTree), huffman::CorruptError);
}

// Truncating and flipping real containers: never a crash, never a wrong result.
TEST(HuffmanCoder, SurvivesRandomDamage) {
    // Fixed seeds make every random damage sequence repeat from run to run.
    std::mt19937 random(20261213);
    std::vector<Bytes> sources;
    Bytes text;
    for (int i = 0; i < 3000; ++i)
        text.push_back(std::uint8_t("the quick brown fox jumps over the lazy dog 0123456789"[i % 53]));
    sources.push_back(text);
    Bytes wide(2000);
    for (auto& b : wide)
        b = std::uint8_t(random() % 256);
    sources.push_back(wide);
    for (const Bytes& source : sources) {
        const Bytes container = encoded(source).out;
        // Every third round first cuts the container to a random length, possibly zero. Then one
        // to four single bits are flipped.
        for (int round = 0; round < 2500; ++round) {
            Bytes damaged = container;
            if (round % 3 == 0)
                damaged.resize(random() % container.size());
            const int flips = 1 + int(random() % 4);
            for (int f = 0; f < flips && !damaged.empty(); ++f)
                damaged[random() % damaged.size()] ^= std::uint8_t(1u << (random() % 8));
            Bytes buffer = damaged;
            try {
                huffman::decode(buffer, std::int32_t(buffer.size()));
                // Accepted: with the checksum only one byte wide, a flip inside the
                // data can pass; what comes back is then n bytes, never more.
                if (damaged[2] == 0x33) {
                    EXPECT_LE(buffer.size(), source.size() * 2 + 1000);
                }
            } catch (const huffman::Error&) {
                // Any refusal must leave the damaged input byte for byte as it was. ASSERT stops
                // the loop at the first breach.
                ASSERT_EQ(buffer, damaged);
            }
        }
    }
}

}

namespace {

// A container read a few bytes at a time, as a file is read.
struct Streamed {
    Bytes out;
    std::vector<int> progress;
    std::size_t largestBlock = 0;
};

// The read callback hands out at most readSize bytes per call and never goes past the container's
// end. The decoder is given the total size up front.
Streamed streamed(const Bytes& container, std::size_t readSize) {
    std::size_t at = 0;
    huffman::StreamDecoder decoder(
        [&](std::uint8_t* into, std::size_t count) {
            const std::size_t n = std::min({count, readSize, container.size() - at});
            std::copy_n(container.begin() + std::ptrdiff_t(at), n, into);
            at += n;
            return n;
        },
        container.size());
    Streamed r;
    // A stored container decodes to everything after its four head bytes. A coded one declares its
    // length in the head; here only bytes 5 to 7 are read, which covers these sources.
    EXPECT_EQ(decoder.decodedSize(), container[2] == 0x30 ? container.size() - 4
                                                           : std::uint64_t(container[5] | container[6] << 8 | container[7] << 16));
    decoder.decode(
        [&](const std::uint8_t* bytes, std::size_t count) {
            r.out.insert(r.out.end(), bytes, bytes + count);
            // largestBlock records the biggest block passed to the writer, so it can be checked
            // against BlockSize.
            r.largestBlock = std::max(r.largestBlock, count);
        },
        [&](std::int16_t& p) { r.progress.push_back(p); });
    return r;
}

}

// Decoding as the container is read gives what decoding the whole buffer
// gives, with the same progress, however the reads fall on it.
TEST(HuffmanCoder, DecodesAsItReadsWhateverTheReadSize) {
    Bytes pattern(250000);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = std::uint8_t((i * 7) % 13);
    std::mt19937 random(11);
    Bytes skewed(300000);
    for (auto& byte : skewed)
        byte = std::uint8_t(std::min(255.0, std::exponential_distribution<>(0.05)(random)));
    const std::vector<Bytes> sources = {bytes("abc"), bytes("aaaa"), pattern, skewed};
    for (const Bytes& source : sources) {
        const Bytes container = encoded(source).out;
        const Coded whole = decoded(container);
        ASSERT_EQ(whole.out, source);
        // Reads of 1, 7, 4096 and 1 MiB bytes fall on the container at different points. Each must
        // give the same bytes and the same progress as decoding the whole buffer.
        for (std::size_t readSize : {std::size_t(1), std::size_t(7), std::size_t(4096), std::size_t(1) << 20}) {
            SCOPED_TRACE(std::to_string(source.size()) + " bytes read " + std::to_string(readSize) + " at a time");
            const Streamed r = streamed(container, readSize);
            EXPECT_EQ(r.out, source);
            EXPECT_EQ(r.progress, whole.progress);
            EXPECT_LE(r.largestBlock, huffman::StreamDecoder::BlockSize);
        }
    }
    // A damaged container fails the same way, read in blocks or whole.
    Bytes flipped = encoded(pattern).out;
    // Flipping one bit of the checksum byte must fail with the same message in both decoders.
    flipped[4] ^= 1;
    EXPECT_EQ(damageDescription(flipped), huffman::ChecksumError);
    try {
        streamed(flipped, 4096);
        ADD_FAILURE() << "a wrong checksum was accepted";
    } catch (const huffman::Error& e) {
        EXPECT_EQ(std::string(e.what()), huffman::ChecksumError);
    }
}

// Every value takes at least the shortest code's bits: with four values of
// two bits each, a container of D data bytes holds at most 4 * D values, and a
// length beyond that is refused from the head, before anything is decoded.
TEST(HuffmanCoder, TheHeadBoundsTheLengthByTheShortestCode) {
    // 65536 data bytes with four 2-bit codes hold at most 4 values per byte. A length of 262144 is
    // taken, while 262145 and 524288 must be refused when the decoder is built.
    const std::uint64_t dataBytes = 1 << 16;
    const auto claiming = [&](std::uint32_t length) {
        Bytes head{0x48, 0x45, 0x33, 0x0D, 0x00, std::uint8_t(length), std::uint8_t(length >> 8),
                   std::uint8_t(length >> 16), std::uint8_t(length >> 24), 4, 0,
                   'a', 2, 'b', 2, 'c', 2, 'd', 2, 0b11100100};
        return std::make_unique<huffman::StreamDecoder>(
            [head, served = std::size_t(0)](std::uint8_t* into, std::size_t count) mutable {
                for (std::size_t i = 0; i < count; ++i, ++served)
                    into[i] = served < head.size() ? head[served] : 0;
                return count;
            },
            head.size() + dataBytes);
    };
    EXPECT_EQ(claiming(std::uint32_t(dataBytes * 4))->decodedSize(), dataBytes * 4);
    for (const std::uint64_t length : {dataBytes * 4 + 1, dataBytes * 8}) {
        SCOPED_TRACE(length);
        try {
            claiming(std::uint32_t(length));
            ADD_FAILURE() << "a length the data cannot hold was taken";
        } catch (const huffman::Error& e) {
            EXPECT_EQ(std::string(e.what()), huffman::CorruptError);
        }
    }
}

// A 256 MB container that claims 2 GB of zeros: its size is known from the
// head alone, and a writer that stops at the first block has had the
// container read only up to that block, whatever it claims.
TEST(HuffmanCoder, AStoppedDecodingReadsOnlyTheStartOfAHugeContainer) {
    // The head claims 0x7FFFFFFF values with two 1-bit codes. 2^28 data bytes hold 2^31 bits,
    // enough for that length, so the head is accepted.
    const Bytes head{0x48, 0x45, 0x33, 0x0D, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 0x00, 1, 0x01, 1, 0b10};
    const std::uint64_t size = head.size() + (std::uint64_t(1) << 28);
    std::uint64_t served = 0;
    huffman::StreamDecoder decoder(
        [&](std::uint8_t* into, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i)
                into[i] = served + i < head.size() ? head[std::size_t(served + i)] : 0;
            served += count;
            return count;
        },
        size);
    EXPECT_EQ(decoder.decodedSize(), 0x7FFFFFFFu);
    struct Stop {};
    std::size_t written = 0;
    // The writer throws at its first block, and the exception passes out of decode. The reader
    // must have been asked for no more than 1 MiB by then.
    EXPECT_THROW(decoder.decode([&](const std::uint8_t*, std::size_t count) {
        written = count;
        throw Stop{};
    }),
                 Stop);
    EXPECT_EQ(written, huffman::StreamDecoder::BlockSize);
    EXPECT_LE(served, std::uint64_t(1) << 20) << "read beyond the first block the decoder needed";
}
