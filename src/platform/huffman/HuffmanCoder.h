#pragma once

// The container format of school backups and of the new-school template: a
// static Huffman code whose code bits travel in the container. Plain C++ so
// that it can be tested and fuzzed without Qt.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace huffman {

// The one error number the coder raises (hexadecimal 80040000).
inline constexpr std::int64_t ErrorNumber = -2147221504;

inline constexpr const char* IdentificationError =
    "The data either was not compressed with HE3 or is corrupt (identification string not found)";
inline constexpr const char* ChecksumError = "The data might be corrupted (checksum did not match expected value)";
inline constexpr const char* CorruptError = "The data is corrupt (damaged or truncated container)";
inline constexpr const char* StoredFormError =
    "The data were not written by this coder (stored unchanged without their checksum, though they hold more than one byte value)";
inline constexpr const char* SealError = "The data are damaged (they differ from the checksum written with them)";

class Error : public std::runtime_error {
public:
    Error(std::string source, const std::string& description)
        : std::runtime_error(description), source_(std::move(source)) {}
    std::int64_t number() const { return ErrorNumber; }
    const std::string& source() const { return source_; }

private:
    std::string source_;
};

// Receives the percentage done; raised only when the rounded value changes.
using Progress = std::function<void(std::int16_t& procent)>;

// Replaces the first `byteLen` bytes of `buffer` by their container (the whole
// buffer then holds the container and nothing else).
void encode(std::vector<std::uint8_t>& buffer, std::int32_t byteLen, const Progress& progress = {});
// Replaces the container held in the first `byteLen` bytes by the decoded bytes.
// Throws Error and leaves the buffer as it was when the container is damaged.
void decode(std::vector<std::uint8_t>& buffer, std::int32_t byteLen, const Progress& progress = {});

// What the program writes after a container in a file: the count of the
// bytes it holds and their CRC-32, so that a file changed after it was
// written is refused whatever the container's own check makes of the change
// (its one byte of XOR misses changes that cancel out, and a stored container
// has none). A reader that knows only the container stops at its end and
// never reads it, so older versions restore such a coded file as before.
struct Seal {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};
inline constexpr std::size_t SealSize = 20;

// The CRC-32 (as zip and PNG take it) of `count` more bytes, after `crc` of those before.
std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);
// Encodes the first `byteLen` bytes as encode() does, followed by their seal: a file's form.
void encodeSealed(std::vector<std::uint8_t>& buffer, std::int32_t byteLen, const Progress& progress = {});
// The seal a file's last SealSize bytes hold; none when they hold none, as in
// a file written before seals.
std::optional<Seal> readSeal(const std::uint8_t* tail);

// Fills `into` with up to `count` bytes of the container; returns how many (0 at its end).
using Reader = std::function<std::size_t(std::uint8_t* into, std::size_t count)>;
// Takes the decoded bytes in order, a block of at most BlockSize at a time; it
// may throw to stop the decoding.
using Writer = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

class ByteSource;

// Decodes a container as it is read, holding only a block of it and a block of
// the result: the head is read and checked first, so the caller learns the
// decoded size before a byte of data is decoded, and sees the first decoded
// block before the next one is made. Same results, failures and progress as decode().
class StreamDecoder {
public:
    static constexpr std::size_t BlockSize = 64 * 1024;

    // Reads the head of a container of `size` bytes; throws Error.
    StreamDecoder(Reader reader, std::uint64_t size);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // The number of bytes the container decodes to.
    std::uint64_t decodedSize() const { return decodedSize_; }
    // Whether the container is coded (false: stored, its bytes only copied).
    bool coded() const { return coded_; }
    // Hands every decoded byte to `write`, then checks the checksum; throws Error.
    // Runs once.
    void decode(const Writer& write, const Progress& progress = {});

private:
    StreamDecoder(std::unique_ptr<ByteSource> source);
    void readHead();
    void copyStored(const Writer& write);

    friend void decode(std::vector<std::uint8_t>&, std::int32_t, const Progress&);

    std::unique_ptr<ByteSource> source_;
    std::uint64_t decodedSize_ = 0;
    bool coded_ = false;
    std::uint8_t checksum_ = 0;
    std::array<int, 256> lengths_{};
    std::vector<std::uint8_t> codeBits_;
};

}
