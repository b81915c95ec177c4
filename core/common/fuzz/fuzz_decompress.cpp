// Streaming decompression over a whole file from outside, offered in chunks as
// a download delivers it. Chunk sizes come from the first byte's value; the
// body may take at most 16 MB. For a compressed file (the only kind a download
// decompresses in the background) the result is the one reading the complete
// file gives, the same movie or a failure. A stored body is read too, but the
// whole-file reader knows how many bytes are left and admits only those, where
// a stream asks for the declared length, so an overstated length may fail
// there alone.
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

    if (file.empty() || file[0] == 'F') return 0;
    if (bool(whole) != bool(streamed)) std::abort();
    if (!whole) return 0;
    if (whole->data != streamed->data || whole->header.header.version != streamed->header.header.version ||
        whole->header.uncompressed_len != streamed->header.uncompressed_len)
        std::abort();
    return 0;
}
