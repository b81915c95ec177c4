/*
 * Holds the in-memory cursor's read and the decoders' default bulk read and skip, both built on
 * next().
 */
#include "core/audio/decoder.hpp"

#include <algorithm>
#include <cstring>

namespace pennon_core::backend::audio {

std::size_t Cursor::read(std::span<std::uint8_t> dest) {
    // set_position() accepts positions past the end; this test keeps the subtraction below from
    // wrapping.
    if (pos_ >= bytes_.size()) return 0;
    std::size_t n = std::min(dest.size(), bytes_.size() - pos_);
    std::memcpy(dest.data(), bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

std::size_t Decoder::read_frames(std::span<Frame> out) {
    if (out.empty()) return 0;
    auto f = next();
    if (!f) return 0;
    out[0] = *f;
    return 1;
}

std::size_t Decoder::advance_by(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!next()) return n - i;
    return 0;
}

}  // namespace pennon_core::backend::audio
