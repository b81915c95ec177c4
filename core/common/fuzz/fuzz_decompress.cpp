// Streaming decompression over a whole file from outside, offered in chunks as
// a download delivers it. Chunk sizes come from the first byte's value; the
// body may take at most 16 MB. For a compressed file (the only kind a download
// decompresses in the background) the result is the one reading the complete
// file gives, the same movie or a failure, with one allowance: the whole-file
// reader bounds what it asks admission for by the bytes it holds, a stream
// cannot, so an overstated length may be refused for memory there alone (the
// loader then reads the complete file).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "core/common/movie_decompress.hpp"
#include "swf/container.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_common::tag_utils;
    if (size < 1) return 0;
    const std::size_t chunk = 1 + data[0] % 97;
    std::span<const std::uint8_t> file(data + 1, size - 1);
    auto admit = [](std::uint64_t n) { return n <= 16ull * 1024 * 1024; };

    auto whole = swf::read::decompress_swf_admitted(file, admit);
    auto channel = std::make_shared<ChunkChannel>();
    for (std::size_t at = 0; at < file.size(); at += chunk)
        channel->send(std::vector<std::uint8_t>(file.begin() + at, file.begin() + std::min(file.size(), at + chunk)));
    channel->close();
    auto streamed = decompress_swf_stream(std::make_unique<ChunkReader>(channel), admit);

    auto prefix = swf::read::read_swf_prefix(file);
    if (!prefix || prefix->compression == swf::Compression::None) return 0;
    if (whole && !streamed && streamed.error().is_out_of_memory()) return 0;
    if (bool(whole) != bool(streamed)) std::abort();
    if (!whole) return 0;
    if (whole->data != streamed->data || whole->header.header.version != streamed->header.header.version ||
        whole->header.uncompressed_len != streamed->header.uncompressed_len)
        std::abort();
    return 0;
}
