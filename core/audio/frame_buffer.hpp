#pragma once
// One codec frame's samples as stereo frames, pulled one at a time: the
// library decoders fill it a codec frame at a time, so a pull is an index
// check and a load (or, for planes it refers to, a conversion).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/audio/types.hpp"

namespace pennon_core::backend::audio {

// A float sample as ffmpeg converts it to 16 bits: scaled by 32768, rounded to
// nearest, clipped.
inline std::int16_t float_to_s16(float v) {
    const float scaled = std::clamp(v * 32768.0f, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(std::lrint(scaled));
}

// Converts n samples of two float planes into frames.
void convert_planar_stereo(const float* left, const float* right, std::size_t n, Frame* out);
// Converts n interleaved stereo float frames into frames.
void convert_interleaved_stereo(const float* samples, std::size_t n, Frame* out);

class FrameBuffer {
public:
    std::optional<Frame> take() {
        if (position_ == size_) return std::nullopt;
        const std::size_t i = position_++;
        if (left_) return Frame{float_to_s16(left_[i * step_]), float_to_s16(right_[i * step_])};
        return frames_[i];
    }
    // Copies up to out.size() frames out; the count copied.
    std::size_t take_into(std::span<Frame> out) {
        const std::size_t n = std::min(out.size(), size_ - position_);
        if (left_ && step_ == 2) convert_interleaved_stereo(left_ + 2 * position_, n, out.data());
        else if (left_) convert_planar_stereo(left_ + position_, right_ + position_, n, out.data());
        else std::copy_n(frames_.begin() + static_cast<std::ptrdiff_t>(position_), n, out.begin());
        position_ += n;
        return n;
    }
    bool empty() const { return position_ == size_; }
    // Drops up to n frames; the count it could not drop.
    std::size_t skip(std::size_t n);
    void clear() {
        frames_.clear();
        left_ = right_ = nullptr;
        size_ = position_ = 0;
    }

    // Interleaved 16-bit samples of one or two channels; a mono sample goes to
    // both sides.
    void assign_interleaved(const std::int16_t* samples, std::size_t count, unsigned channels);
    // Float planes of `count` samples each, converted by float_to_s16. Mono
    // goes to both sides, more than two channels are mixed down to two.
    void assign_planar(const float* const* planes, std::size_t count, const std::vector<float>& left_gains,
                       const std::vector<float>& right_gains);
    void assign_planar_stereo(const float* left, const float* right, std::size_t count);
    // Two float planes (the same one for mono) converted only as frames are
    // taken, straight into where they go: the planes must outlive the taking
    // (until the next assign, refer or clear).
    void refer_planar_stereo(const float* left, const float* right, std::size_t count) {
        frames_.clear();
        left_ = left, right_ = right, step_ = 1;
        size_ = count, position_ = 0;
    }
    // The same for `count` interleaved stereo float frames.
    void refer_interleaved_stereo(const float* samples, std::size_t count) {
        frames_.clear();
        left_ = samples, right_ = samples + 1, step_ = 2;
        size_ = count, position_ = 0;
    }
    // 16-bit planes, as they are.
    void assign_planar_stereo(const std::int16_t* left, const std::int16_t* right, std::size_t count);

private:
    void converted(std::size_t count) {
        left_ = right_ = nullptr;
        size_ = count, position_ = 0;
    }

    std::vector<Frame> frames_;
    const float* left_ = nullptr;  // the planes referred to, if any
    const float* right_ = nullptr;
    std::size_t step_ = 1;  // between one frame's samples and the next's
    std::size_t size_ = 0;
    std::size_t position_ = 0;
};

}  // namespace pennon_core::backend::audio
