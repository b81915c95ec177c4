// Decompresses arbitrary bytes as a SWF, walks its tags (sprites included) and
// reads the record of every known tag.
#include <cstddef>
#include <cstdint>

#include "swf/container.hpp"
#include "swf/tests/support/parse_all.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto buf =
        swf::read::decompress_swf_admitted({data, size}, [](std::uint64_t n) { return n <= 64ull * 1024 * 1024; });
    if (!buf) return 0;
    swf_test::ParseReport report;
    swf_test::parse_all_tags(buf->data, buf->header.header.version, report);
    return 0;
}
