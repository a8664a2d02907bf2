#pragma once

// The container format of school backups and of the new-school template: a
// static Huffman code whose code bits travel in the container. Plain C++ so
// that it can be tested and fuzzed without Qt.

#include <cstdint>
#include <functional>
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

}
