#pragma once

// Damage a backup file can take that its container's own check does not see:
// two decoded bytes that trade places keep the exclusive-or of all of them.
#include "platform/huffman/HuffmanCoder.h"

#include <QByteArray>

#include <array>
#include <vector>

namespace damaged {

// The container of a backup file, without the seal that may follow it.
inline QByteArray containerOf(const QByteArray& file) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.constData());
    if (file.size() >= qsizetype(4 + huffman::SealSize) && huffman::readSeal(bytes + file.size() - huffman::SealSize))
        return file.left(file.size() - qsizetype(huffman::SealSize));
    return file;
}

// What a backup file decodes to.
inline QByteArray decoded(const QByteArray& file) {
    const QByteArray container = containerOf(file);
    std::vector<std::uint8_t> buffer(container.begin(), container.end());
    huffman::decode(buffer, std::int32_t(buffer.size()));
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size()));
}

// The seal a backup file ends in for `size` decoded bytes whose CRC-32 is `crc`:
// "HECRC32", a carriage return, the count (8 bytes) and the CRC (4), little-endian.
inline QByteArray sealOf(std::uint64_t size, std::uint32_t crc) {
    QByteArray seal("HECRC32\r");
    for (int i = 0; i < 8; ++i)
        seal.append(char(size >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        seal.append(char(crc >> (8 * i)));
    return seal;
}

// `bytes` in the stored form, sealed: a form the coder writes only for one
// byte value, which the seal still guards for a crafted file of any.
inline QByteArray storedSealed(const QByteArray& bytes) {
    return "HE0\r" + bytes +
           sealOf(std::uint64_t(bytes.size()),
                  huffman::crc32(0, reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
}

// The coded backup `file` with its decoded bytes at `at` and `at + 1` traded:
// their codes swap places in the data section, so every later code stays
// where it was and the container still decodes, to the bytes swapped.
inline QByteArray withBytesSwapped(QByteArray file, qsizetype at) {
    const QByteArray source = decoded(file);
    auto* data = reinterpret_cast<std::uint8_t*>(file.data());
    const int distinct = data[9] | data[10] << 8;
    std::array<int, 256> lengths{};
    qsizetype codeBits = 0;
    for (int k = 0; k < distinct; ++k) {
        lengths[data[11 + 2 * k]] = data[12 + 2 * k];
        codeBits += data[12 + 2 * k];
    }
    std::uint8_t* section = data + 11 + 2 * distinct + (codeBits + 7) / 8;
    qsizetype bit = 0;
    for (qsizetype i = 0; i < at; ++i)
        bit += lengths[std::uint8_t(source[i])];
    const int first = lengths[std::uint8_t(source[at])], second = lengths[std::uint8_t(source[at + 1])];
    const auto get = [&](qsizetype b) { return (section[b / 8] >> (b % 8)) & 1; };
    std::vector<int> bits;
    for (qsizetype b = bit + first; b < bit + first + second; ++b)
        bits.push_back(get(b));
    for (qsizetype b = bit; b < bit + first; ++b)
        bits.push_back(get(b));
    for (size_t k = 0; k < bits.size(); ++k) {
        const qsizetype b = bit + qsizetype(k);
        section[b / 8] = std::uint8_t((section[b / 8] & ~(1 << (b % 8))) | (bits[k] << (b % 8)));
    }
    return file;
}

}
