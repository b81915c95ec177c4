// The ID3v2 reader over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "core/audio/id3.hpp"

// Runs read_id3 on the input and visits each frame's text; nothing is compared with an expected
// result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto tag = pennon_core::backend::audio::read_id3({data, size});
    if (tag)
        for (const auto& f : tag->frames) (void)f.text.size();
    return 0;
}
