#include "platform/huffman/HuffmanCoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <zlib.h>

namespace huffman {
namespace {

constexpr std::uint8_t StoredId[4] = {0x48, 0x45, 0x30, 0x0D};   // "HE0" CR
constexpr std::uint8_t CodedId[4] = {0x48, 0x45, 0x33, 0x0D};    // "HE3" CR
constexpr std::uint8_t SealId[8] = {0x48, 0x45, 0x43, 0x52, 0x43, 0x33, 0x32, 0x0D};   // "HECRC32" CR
constexpr std::size_t HeaderSize = 11;
constexpr int MaxNodes = 512;

const char* const DecodeSource = "clsHuffman.Decode()";

[[noreturn]] void corrupt() { throw Error(DecodeSource, CorruptError); }

// Raises a percentage only when its rounded value differs from the last one
// raised; rounding is half to even, as the screens always showed it.
class Reporter {
public:
    explicit Reporter(const Progress& progress) : progress_(progress) {}
    void report(double percent) {
        const auto value = static_cast<std::int16_t>(std::nearbyint(percent));
        if (value == last_)
            return;
        last_ = value;
        if (progress_) {
            std::int16_t procent = value;
            progress_(procent);
        }
    }
    void finish() { report(100.0); }

private:
    const Progress& progress_;
    std::int16_t last_ = 0;
};

std::size_t usableLength(const std::vector<std::uint8_t>& buffer, std::int32_t byteLen) {
    return byteLen <= 0 ? 0 : std::min(buffer.size(), static_cast<std::size_t>(byteLen));
}

// A code of up to 255 bits in pieces of 32, first bit lowest.
struct Code {
    int length = 0;
    std::array<std::uint32_t, 8> pieces{};
    void push(int bit) {
        if (bit)
            pieces[length / 32] |= std::uint32_t(1) << (length % 32);
        ++length;
    }
};

// Packs bits from the least significant bit of each byte upward.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}
    void put(std::uint32_t bits, int length) {
        acc_ |= std::uint64_t(bits) << count_;
        count_ += length;
        if (count_ >= 32) {
            const std::uint8_t word[4] = {std::uint8_t(acc_), std::uint8_t(acc_ >> 8), std::uint8_t(acc_ >> 16),
                                          std::uint8_t(acc_ >> 24)};
            std::memcpy(out_, word, 4);
            out_ += 4;
            acc_ >>= 32;
            count_ -= 32;
        }
    }
    void put(const Code& code) {
        if (code.length <= 32) {
            put(code.pieces[0], code.length);
            return;
        }
        int left = code.length;
        for (int i = 0; left > 0; ++i, left -= 32)
            put(code.pieces[std::size_t(i)], std::min(left, 32));
    }
    // Writes the last partial byte; returns the end of the section.
    std::uint8_t* flush() {
        while (count_ > 0) {
            *out_++ = std::uint8_t(acc_);
            acc_ >>= 8;
            count_ = std::max(0, count_ - 8);
        }
        acc_ = 0;
        return out_;
    }

private:
    std::uint8_t* out_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
};

struct EncodeNode {
    int parent = -1;
    int right = -1;
    int left = -1;
    int value = -1;
    std::int64_t weight = 0;
};

// Merges the two parentless nodes that one scan in index order settles on: the
// first two met, then any lighter one replaces the heavier held node (the first
// of the two when they weigh the same). The decoder needs no knowledge of this,
// but our containers stay byte for byte what the program always wrote.
std::vector<EncodeNode> buildTree(const std::array<std::int64_t, 256>& count) {
    std::vector<EncodeNode> nodes;
    nodes.reserve(MaxNodes);
    for (int v = 0; v < 256; ++v)
        if (count[std::size_t(v)] > 0)
            nodes.push_back(EncodeNode{-1, -1, -1, v, count[std::size_t(v)]});
    const int leaves = int(nodes.size());
    for (int round = 0; round < leaves - 1; ++round) {
        int first = -1;
        int second = -1;
        for (int k = 0; k < int(nodes.size()); ++k) {
            if (nodes[std::size_t(k)].parent != -1)
                continue;
            if (first < 0) {
                first = k;
            } else if (second < 0) {
                second = k;
            } else {
                const std::int64_t w1 = nodes[std::size_t(first)].weight;
                const std::int64_t w2 = nodes[std::size_t(second)].weight;
                if (nodes[std::size_t(k)].weight < std::max(w1, w2)) {
                    if (w1 >= w2)
                        first = k;
                    else
                        second = k;
                }
            }
        }
        const int merged = int(nodes.size());
        nodes.push_back(EncodeNode{-1, second, first, -1,
                                   nodes[std::size_t(first)].weight + nodes[std::size_t(second)].weight});
        nodes[std::size_t(first)].parent = merged;
        nodes[std::size_t(second)].parent = merged;
    }
    return nodes;
}

// Left adds a 0, right a 1; the root's branch is the first bit.
void AssignBitCodes(const std::vector<EncodeNode>& nodes, std::array<Code, 256>& codes) {
    if (nodes.empty())
        return;
    struct Item {
        int node;
        Code code;
    };
    std::vector<Item> stack{{int(nodes.size()) - 1, Code{}}};
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        const EncodeNode& n = nodes[std::size_t(item.node)];
        if (n.value >= 0) {
            codes[std::size_t(n.value)] = item.code;
            continue;
        }
        Item left{n.left, item.code};
        left.code.push(0);
        Item right{n.right, item.code};
        right.code.push(1);
        stack.push_back(right);
        stack.push_back(left);
    }
}

void storeForm(std::vector<std::uint8_t>& buffer, std::size_t n) {
    std::vector<std::uint8_t> out;
    out.reserve(n + 4 + SealSize);   // a file's seal follows without a copy
    out.insert(out.end(), std::begin(StoredId), std::end(StoredId));
    out.insert(out.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
    buffer.swap(out);
}

void putLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = std::uint8_t(value >> (8 * i));
}

struct DecodeNode {
    int right = -1;
    int left = -1;
    int value = -1;
};

// Rebuilds the tree from the code bits; refuses anything that is no prefix code
// or needs more nodes than a tree of 256 values can have.
std::vector<DecodeNode> BuildDecodeTree(const std::array<int, 256>& lengths, const std::uint8_t* codeBits) {
    std::vector<DecodeNode> nodes(1);
    std::size_t bit = 0;
    for (int v = 0; v < 256; ++v) {
        const int length = lengths[std::size_t(v)];
        int at = 0;
        for (int i = 0; i < length; ++i, ++bit) {
            if (nodes[std::size_t(at)].value >= 0)
                corrupt();   // another code ends on this path
            const bool one = (codeBits[bit / 8] >> (bit % 8)) & 1;
            int child = one ? nodes[std::size_t(at)].right : nodes[std::size_t(at)].left;
            if (child < 0) {
                if (int(nodes.size()) >= MaxNodes)
                    corrupt();
                child = int(nodes.size());
                nodes.push_back(DecodeNode{});
                (one ? nodes[std::size_t(at)].right : nodes[std::size_t(at)].left) = child;
            }
            at = child;
        }
        if (length == 0)
            continue;
        DecodeNode& leaf = nodes[std::size_t(at)];
        if (leaf.value >= 0 || leaf.left >= 0 || leaf.right >= 0)
            corrupt();
        leaf.value = v;
    }
    return nodes;
}

// The first bits of the data looked up at once: most codes end within them, and
// only longer ones continue bit by bit from the node the lookup reached.
constexpr int PeekBits = 11;
enum class PeekKind : std::uint8_t { Value, Node, Dead };
struct Peek {
    std::uint16_t target;   // the value, or the node reached
    std::uint8_t length;    // bits the entry stands for
    PeekKind kind;
};

std::vector<Peek> buildPeeks(const std::vector<DecodeNode>& nodes) {
    std::vector<Peek> peeks(std::size_t(1) << PeekBits);
    for (std::size_t w = 0; w < peeks.size(); ++w) {
        int at = 0;
        Peek peek{0, PeekBits, PeekKind::Node};
        for (int d = 0; d < PeekBits; ++d) {
            const int child = ((w >> d) & 1) ? nodes[std::size_t(at)].right : nodes[std::size_t(at)].left;
            if (child < 0) {
                peek = Peek{0, std::uint8_t(d + 1), PeekKind::Dead};
                break;
            }
            if (nodes[std::size_t(child)].value >= 0) {
                peek = Peek{std::uint16_t(nodes[std::size_t(child)].value), std::uint8_t(d + 1), PeekKind::Value};
                break;
            }
            at = child;
        }
        if (peek.kind == PeekKind::Node)
            peek.target = std::uint16_t(at);
        peeks[w] = peek;
    }
    return peeks;
}

// The xor of all bytes, reporting `start` plus the share done of `span` per
// block of 10000 bytes.
std::uint8_t checksumOf(const std::uint8_t* bytes, std::size_t n, Reporter& reporter, double span, double start) {
    std::uint8_t checksum = 0;
    for (std::size_t i = 0; i < n; i += 10000) {
        reporter.report(double(i) / double(n) * span + start);
        const std::size_t end = std::min(n, i + 10000);
        for (std::size_t j = i; j < end; ++j)
            checksum ^= bytes[j];
    }
    return checksum;
}

// How often each byte value occurs, reporting up to 7 %.
std::array<std::int64_t, 256> countValues(const std::uint8_t* source, std::size_t n, Reporter& reporter) {
    // Four tallies side by side: runs of one value (pages of zeros) would
    // otherwise wait on the same counter at every byte.
    std::array<std::array<std::int64_t, 256>, 4> tally{};
    for (std::size_t i = 0; i < n; i += 1000) {
        reporter.report(double(i) / double(n) * 7);
        const std::size_t end = std::min(n, i + 1000);
        std::size_t j = i;
        for (; j + 4 <= end; j += 4) {
            ++tally[0][source[j]];
            ++tally[1][source[j + 1]];
            ++tally[2][source[j + 2]];
            ++tally[3][source[j + 3]];
        }
        for (; j < end; ++j)
            ++tally[0][source[j]];
    }
    std::array<std::int64_t, 256> count{};
    for (std::size_t v = 0; v < 256; ++v)
        count[v] = tally[0][v] + tally[1][v] + tally[2][v] + tally[3][v];
    return count;
}

// The sizes of a coded container's sections.
struct CodedSize {
    int distinct = 0;
    std::size_t codeBytes = 0;
    std::uint64_t dataBytes = 0;
};

CodedSize codedSize(const std::array<std::int64_t, 256>& count, const std::array<Code, 256>& codes) {
    std::uint64_t dataBits = 0;
    std::uint64_t codeBits = 0;
    CodedSize size;
    for (std::size_t v = 0; v < 256; ++v) {
        if (count[v] == 0)
            continue;
        ++size.distinct;
        dataBits += std::uint64_t(count[v]) * std::uint64_t(codes[v].length);
        codeBits += std::uint64_t(codes[v].length);
    }
    size.codeBytes = std::size_t((codeBits + 7) / 8);
    size.dataBytes = (dataBits + 7) / 8;
    return size;
}

// The identification, checksum, length, the table of values with their code
// lengths and the code bits; returns where the data section starts.
std::uint8_t* writeHeaderAndCodes(std::uint8_t* at, std::uint8_t checksum, std::size_t n, int distinct,
                                  const std::array<std::int64_t, 256>& count, const std::array<Code, 256>& codes) {
    std::memcpy(at, CodedId, 4);
    at[4] = checksum;
    putLe(at + 5, std::uint32_t(n), 4);
    putLe(at + 9, std::uint32_t(distinct), 2);
    at += HeaderSize;
    for (std::size_t v = 0; v < 256; ++v) {
        if (count[v] == 0)
            continue;
        *at++ = std::uint8_t(v);
        *at++ = std::uint8_t(codes[v].length);
    }
    BitWriter codeWriter(at);
    for (std::size_t v = 0; v < 256; ++v)
        if (count[v] != 0)
            codeWriter.put(codes[v]);
    return codeWriter.flush();
}

// The source's codes, reporting from 12 % up to 100 %.
void writeData(std::uint8_t* at, const std::uint8_t* source, std::size_t n, const std::array<Code, 256>& codes,
               Reporter& reporter) {
    BitWriter dataWriter(at);
    bool shortCodes = true;
    std::array<std::uint32_t, 256> bits{};
    std::array<int, 256> lengths{};
    for (std::size_t v = 0; v < 256; ++v) {
        bits[v] = codes[v].pieces[0];
        lengths[v] = codes[v].length;
        shortCodes = shortCodes && codes[v].length <= 32;
    }
    for (std::size_t i = 0; i < n; i += 10000) {
        reporter.report(double(i) / double(n) * 88 + 5 + 7);
        const std::size_t end = std::min(n, i + 10000);
        if (shortCodes) {
            for (std::size_t j = i; j < end; ++j)
                dataWriter.put(bits[source[j]], lengths[source[j]]);
        } else {
            for (std::size_t j = i; j < end; ++j)
                dataWriter.put(codes[source[j]]);
        }
    }
    dataWriter.flush();
}

// The fixed head of a coded container.
struct CodedHeader {
    std::uint8_t checksum = 0;
    std::int32_t length = 0;
    std::int16_t distinct = 0;
};

CodedHeader readHeader(const std::uint8_t* in) {
    CodedHeader h;
    h.checksum = in[4];
    h.length = std::int32_t(std::uint32_t(in[5]) | std::uint32_t(in[6]) << 8 | std::uint32_t(in[7]) << 16 |
                            std::uint32_t(in[8]) << 24);
    h.distinct = std::int16_t(std::uint16_t(in[9] | in[10] << 8));
    // A zero length would leave the container itself as the "decoded" bytes.
    if (h.length <= 0 || h.distinct < 1 || h.distinct > 256)
        corrupt();
    return h;
}

// The code length of each value, from the table of (value, length) pairs.
struct CodeLengths {
    std::array<int, 256> lengths{};
    std::size_t codeBits = 0;
    int shortest = 256;
};

CodeLengths readCodeLengths(const std::uint8_t* pairs, int distinct) {
    CodeLengths table;
    int previous = -1;
    for (int k = 0; k < distinct; ++k) {
        const int value = pairs[2 * std::size_t(k)];
        const int length = pairs[2 * std::size_t(k) + 1];
        if (value <= previous || length == 0)
            corrupt();
        previous = value;
        table.lengths[std::size_t(value)] = length;
        table.codeBits += std::size_t(length);
        table.shortest = std::min(table.shortest, length);
    }
    return table;
}

}

// The container as it is read: a whole buffer at once, or a reader's blocks
// one after the other, never beyond the container's size.
class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), have_(size), size_(size) {}
    ByteSource(Reader reader, std::uint64_t size) : reader_(std::move(reader)), size_(size) {}

    // Copies up to the next `count` bytes; returns how many the container had.
    std::size_t take(std::uint8_t* into, std::size_t count) {
        std::size_t copied = 0;
        while (count > 0) {
            if (at_ == have_ && !load())
                break;
            const std::size_t part = std::min(count, have_ - at_);
            std::memcpy(into, data_ + at_, part);
            at_ += part;
            pos_ += part;
            into += part;
            count -= part;
            copied += part;
        }
        return copied;
    }
    // Hands over the rest of the current block, the next one when it is used
    // up, as read; false at the container's end.
    bool rest(const std::uint8_t*& begin, const std::uint8_t*& end) {
        if (at_ == have_ && !load())
            return false;
        begin = data_ + at_;
        end = data_ + have_;
        pos_ += have_ - at_;
        at_ = have_;
        return true;
    }
    // Bytes read so far, the position of the last one counted from 1.
    std::uint64_t position() const { return pos_; }
    std::uint64_t size() const { return size_; }

private:
    static constexpr std::size_t BlockSize = std::size_t(1) << 20;

    bool load() {
        if (!reader_ || pos_ >= size_)
            return false;
        block_.resize(BlockSize);
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(BlockSize, size_ - pos_));
        const std::size_t got = reader_(block_.data(), wanted);
        data_ = block_.data();
        at_ = 0;
        have_ = std::min(got, wanted);
        return have_ > 0;
    }

    Reader reader_;
    std::vector<std::uint8_t> block_;
    const std::uint8_t* data_ = nullptr;
    std::size_t at_ = 0;
    std::size_t have_ = 0;
    std::uint64_t pos_ = 0;
    std::uint64_t size_ = 0;
};

namespace {

// Bits of the data section from the least significant end of each byte.
// Container positions count from 1; a report falls on each multiple of 10000
// as its byte is read, up to 89 %.
class BitReader {
public:
    BitReader(ByteSource& source, Reporter& reporter)
        : source_(source), nextReport_((source.position() / 10000 + 1) * 10000), reporter_(reporter) {}

    void refill() {
        while (bits_ <= 56) {
            if (cur_ == stop_) {
                if (cur_ == end_) {
                    if (!source_.rest(cur_, end_))
                        return;
                    setStop();
                    continue;
                }
                reporter_.report(double(nextReport_) / double(source_.size()) * 89);   // the byte at cur_ is that position
                nextReport_ += 10000;
                setStop();
            }
            acc_ |= std::uint64_t(*cur_++) << bits_;
            bits_ += 8;
        }
    }
    int available() const { return bits_; }
    std::uint64_t peek() const { return acc_; }
    void skip(int count) {
        acc_ >>= count;
        bits_ -= count;
    }
    // The next bit; the data ending before the last value is a damaged container.
    bool next() {
        if (bits_ == 0) {
            refill();
            if (bits_ == 0)
                corrupt();
        }
        const bool one = acc_ & 1;
        skip(1);
        return one;
    }

private:
    // Bytes up to stop_ are read without a look at the progress: it is the end
    // of the block or the byte whose reading the next report falls on.
    void setStop() {
        const std::uint64_t blockEnd = source_.position();   // bytes read up to end_
        const std::uint64_t reportIndex = nextReport_ - 1;
        stop_ = reportIndex < blockEnd ? end_ - std::ptrdiff_t(blockEnd - reportIndex) : end_;
    }

    ByteSource& source_;
    std::uint64_t nextReport_;
    Reporter& reporter_;
    const std::uint8_t* cur_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    const std::uint8_t* stop_ = nullptr;
    std::uint64_t acc_ = 0;
    int bits_ = 0;
};

// One value: the lookup table first, then bit by bit from the node it reached.
std::uint8_t decodeValue(BitReader& reader, const std::vector<DecodeNode>& nodes, const std::vector<Peek>& peeks) {
    reader.refill();
    int at = 0;
    if (reader.available() >= PeekBits) {
        const Peek& peek = peeks[reader.peek() & ((1u << PeekBits) - 1)];
        if (peek.kind == PeekKind::Value) {
            reader.skip(peek.length);
            return std::uint8_t(peek.target);
        }
        if (peek.kind == PeekKind::Dead)
            corrupt();
        at = peek.target;
        reader.skip(PeekBits);
    }
    for (;;) {
        const int child = reader.next() ? nodes[std::size_t(at)].right : nodes[std::size_t(at)].left;
        if (child < 0)
            corrupt();   // the data leaves the tree
        if (nodes[std::size_t(child)].value >= 0)
            return std::uint8_t(nodes[std::size_t(child)].value);
        at = child;
    }
}

}

void encode(std::vector<std::uint8_t>& buffer, std::int32_t byteLen, const Progress& progress) {
    const std::size_t n = usableLength(buffer, byteLen);
    Reporter reporter(progress);
    if (n == 0) {
        buffer.assign(std::begin(StoredId), std::end(StoredId));
        return;
    }
    const std::uint8_t* source = buffer.data();
    const std::array<std::int64_t, 256> count = countValues(source, n, reporter);
    std::array<Code, 256> codes{};
    AssignBitCodes(buildTree(count), codes);

    const CodedSize size = codedSize(count, codes);
    if (size.dataBytes > n || size.dataBytes == 0) {
        storeForm(buffer, n);
        return;
    }
    const std::uint8_t checksum = checksumOf(source, n, reporter, 5, 7);

    const std::size_t total = HeaderSize + 2 * std::size_t(size.distinct) + size.codeBytes + std::size_t(size.dataBytes);
    // Room for the writer's whole-word stores, and for a file's seal to follow without a copy.
    std::vector<std::uint8_t> out;
    out.reserve(total + std::max<std::size_t>(8, SealSize));
    out.resize(total + 8, 0);
    std::uint8_t* data = writeHeaderAndCodes(out.data(), checksum, n, size.distinct, count, codes);
    writeData(data, source, n, codes, reporter);

    out.resize(total);
    buffer.swap(out);
    reporter.finish();
}

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
    return std::uint32_t(::crc32_z(crc, bytes, count));
}

void encodeSealed(std::vector<std::uint8_t>& buffer, std::int32_t byteLen, const Progress& progress) {
    const std::size_t n = usableLength(buffer, byteLen);
    const Seal seal{n, crc32(0, buffer.data(), n)};
    encode(buffer, byteLen, progress);
    buffer.insert(buffer.end(), std::begin(SealId), std::end(SealId));
    for (int i = 0; i < 8; ++i)
        buffer.push_back(std::uint8_t(seal.size >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        buffer.push_back(std::uint8_t(seal.crc >> (8 * i)));
}

std::optional<Seal> readSeal(const std::uint8_t* tail) {
    if (std::memcmp(tail, SealId, sizeof SealId) != 0)
        return std::nullopt;
    Seal seal;
    for (int i = 0; i < 8; ++i)
        seal.size |= std::uint64_t(tail[8 + i]) << (8 * i);
    for (int i = 0; i < 4; ++i)
        seal.crc |= std::uint32_t(tail[16 + i]) << (8 * i);
    return seal;
}

void decode(std::vector<std::uint8_t>& buffer, std::int32_t byteLen, const Progress& progress) {
    StreamDecoder decoder(std::make_unique<ByteSource>(buffer.data(), usableLength(buffer, byteLen)));
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(decoder.decodedSize()));
    decoder.decode([&out](const std::uint8_t* bytes, std::size_t count) { out.insert(out.end(), bytes, bytes + count); },
                   progress);
    buffer.swap(out);
}

StreamDecoder::StreamDecoder(Reader reader, std::uint64_t size)
    : StreamDecoder(std::make_unique<ByteSource>(std::move(reader), size)) {}

StreamDecoder::StreamDecoder(std::unique_ptr<ByteSource> source) : source_(std::move(source)) { readHead(); }

StreamDecoder::~StreamDecoder() = default;

void StreamDecoder::readHead() {
    std::uint8_t head[HeaderSize];
    if (source_->take(head, 4) != 4 || head[0] != 0x48 || head[1] != 0x45 || head[3] != 0x0D ||
        (head[2] != 0x30 && head[2] != 0x33))
        throw Error("HuffmanDecode()", IdentificationError);
    if (head[2] == 0x30) {
        decodedSize_ = source_->size() - 4;
        return;
    }
    coded_ = true;
    if (source_->take(head + 4, HeaderSize - 4) != HeaderSize - 4)
        corrupt();
    const CodedHeader header = readHeader(head);
    std::vector<std::uint8_t> pairs(2 * std::size_t(header.distinct));
    if (source_->take(pairs.data(), pairs.size()) != pairs.size())
        corrupt();
    const CodeLengths table = readCodeLengths(pairs.data(), header.distinct);
    codeBits_.resize((table.codeBits + 7) / 8);
    if (source_->take(codeBits_.data(), codeBits_.size()) != codeBits_.size())
        corrupt();
    // Every value takes at least the shortest code's bits: a length beyond what
    // the data can hold is refused before anything is allocated for it.
    const std::uint64_t dataBytes = source_->size() - source_->position();
    if (std::uint64_t(header.length) * std::uint64_t(table.shortest) > dataBytes * 8)
        corrupt();
    lengths_ = table.lengths;
    checksum_ = header.checksum;
    decodedSize_ = std::uint64_t(header.length);
}

void StreamDecoder::copyStored(const Writer& write) {
    std::vector<std::uint8_t> block(std::size_t(std::min<std::uint64_t>(decodedSize_, BlockSize)));
    while (!block.empty()) {
        const std::size_t got = source_->take(block.data(), block.size());
        if (got == 0)
            break;
        write(block.data(), got);
    }
}

void StreamDecoder::decode(const Writer& write, const Progress& progress) {
    if (!coded_) {
        copyStored(write);
        return;
    }
    const std::vector<DecodeNode> nodes = BuildDecodeTree(lengths_, codeBits_.data());
    const std::vector<Peek> peeks = buildPeeks(nodes);

    Reporter reporter(progress);
    const std::uint64_t wanted = decodedSize_;
    std::vector<std::uint8_t> block(std::size_t(std::min<std::uint64_t>(wanted, BlockSize)));
    std::uint8_t* const begin = block.data();
    std::uint8_t* const full = begin + block.size();
    std::uint8_t* out = begin;
    std::uint8_t checksum = 0;
    const auto flush = [&] {
        for (const std::uint8_t* b = begin; b != out; ++b)
            checksum ^= *b;
        write(begin, std::size_t(out - begin));
        out = begin;
    };
    BitReader reader(*source_, reporter);
    for (std::uint64_t done = 0; done < wanted; ++done) {
        *out++ = decodeValue(reader, nodes, peeks);
        if (out == full)
            flush();
    }
    if (out != begin)
        flush();

    // The checksum was taken block by block; its share of the progress is
    // reported as a pass over the decoded bytes always reported it.
    for (std::uint64_t i = 0; i < wanted; i += 10000)
        reporter.report(double(i) / double(wanted) * 11 + 89);
    if (checksum != checksum_)
        throw Error(DecodeSource, ChecksumError);
    reporter.finish();
}

}
