// Feeds arbitrary bytes to the container decoder: it must either refuse them,
// leaving the buffer as it was, or decode them without touching memory it does
// not own. Run: huffman_decode_fuzz -max_len=4096 corpus/
#include "platform/huffman/HuffmanCoder.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> original(data, data + size);
    std::vector<std::uint8_t> buffer = original;
    try {
        huffman::decode(buffer, static_cast<std::int32_t>(buffer.size()));
    } catch (const huffman::Error&) {
        if (buffer != original)
            std::abort();
        return 0;
    }
    // Whatever decodes must encode and decode back to itself.
    std::vector<std::uint8_t> again = buffer;
    huffman::encode(again, static_cast<std::int32_t>(again.size()));
    huffman::decode(again, static_cast<std::int32_t>(again.size()));
    if (again != buffer)
        std::abort();
    return 0;
}
