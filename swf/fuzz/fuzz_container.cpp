// Decompresses arbitrary bytes as a SWF and walks its tags.
#include <cstddef>
#include <cstdint>

#include "swf/container.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto buf = swf::read::decompress_swf_admitted({data, size}, [](std::uint64_t n) {
        return n <= 64ull * 1024 * 1024;
    });
    (void)buf;
    return 0;
}
