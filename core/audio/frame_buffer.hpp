#pragma once
// One codec frame's samples as stereo frames, pulled one at a time: the
// library decoders fill it a codec frame at a time, so a pull is an index
// check and a load.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/audio/types.hpp"

namespace pennon_core::backend::audio {

class FrameBuffer {
public:
    std::optional<Frame> take() {
        if (position_ < frames_.size()) return frames_[position_++];
        return std::nullopt;
    }
    // Copies up to out.size() frames out; the count copied.
    std::size_t take_into(std::span<Frame> out) {
        const std::size_t n = std::min(out.size(), frames_.size() - position_);
        std::copy_n(frames_.begin() + static_cast<std::ptrdiff_t>(position_), n, out.begin());
        position_ += n;
        return n;
    }
    bool empty() const { return position_ == frames_.size(); }
    // Drops up to n frames; the count it could not drop.
    std::size_t skip(std::size_t n);
    void clear() {
        frames_.clear();
        position_ = 0;
    }

    // Interleaved 16-bit samples of one or two channels; a mono sample goes to
    // both sides.
    void assign_interleaved(const std::int16_t* samples, std::size_t count, unsigned channels);
    // Float planes of `count` samples each, converted to 16 bits as ffmpeg
    // converts them (scaled by 32768, rounded to nearest, clipped). Mono goes to
    // both sides, more than two channels are mixed down to two.
    void assign_planar(const float* const* planes, std::size_t count, const std::vector<float>& left_gains,
                       const std::vector<float>& right_gains);
    void assign_planar_stereo(const float* left, const float* right, std::size_t count);
    // 16-bit planes, as they are.
    void assign_planar_stereo(const std::int16_t* left, const std::int16_t* right, std::size_t count);

private:
    std::vector<Frame> frames_;
    std::size_t position_ = 0;
};

}  // namespace pennon_core::backend::audio
