/*
 * Reads a SWF file, decompresses it and walks its tags up to End, copying the ABC bytes it meets
 * into a list.
 */
#pragma once
// The ABC blocks of a SWF file, in tag order (DoABC and DoABC2).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/text.hpp"

namespace avm2_test {

inline std::vector<std::vector<uint8_t>> movie_abc_blocks(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> swf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::vector<uint8_t>> out;
    auto buf = swf::read::decompress_swf(swf);
    // A failed decompression gives the same empty list as a movie without ABC tags, so a caller
    // that needs blocks has to check for them.
    if (!buf) return out;
    swf::read::Reader reader(buf->data, buf->header.header.version);
    (void)swf::tag_utils::decode_tags(
        reader, [&](swf::read::Reader& body, swf::TagCode code, uint32_t) -> swf::tag_utils::HandlerResult {
            if (code == swf::TagCode::End) return swf::tag_utils::ControlFlow::Exit;
            if (code == swf::TagCode::DoAbc) {
                auto bytes = body.read_to_end();
                out.emplace_back(bytes.begin(), bytes.end());
            } else if (code == swf::TagCode::DoAbc2) {
                // The ABC data of this tag follows flags and a name, so the body is parsed and
                // just the data part kept. A tag that fails to parse is skipped.
                if (auto tag = body.read_do_abc_2()) out.emplace_back(tag->data.begin(), tag->data.end());
            }
            return swf::tag_utils::ControlFlow::Continue;
        });
    return out;
}

}  // namespace avm2_test
