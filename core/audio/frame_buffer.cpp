/*
 * Converts decoded samples to 16-bit stereo frames in bulk and loads a FrameBuffer with them. Each
 * assign method resizes frames_, fills it, then calls converted, which forgets planes referred to
 * earlier and rewinds the position, so frames not yet taken are lost. The two free converters also
 * serve take_into, which converts referred planes only as they are pulled. With SSE2 they do four
 * frames a round and leave the rest to float_to_s16.
 */
#include "core/audio/frame_buffer.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pennon_core::backend::audio {

void convert_planar_stereo(const float* left, const float* right, std::size_t count, Frame* frames) {
    auto* out = reinterpret_cast<std::int16_t*>(frames);
    std::size_t i = 0;
#if defined(__SSE2__)
    // Round to nearest even like lrintf in the default mode; clamping first
    // keeps large values from turning into the integer minimum.
    const __m128 scale = _mm_set1_ps(32768.0f), lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    // With count 10 this handles frames 0 to 7, and the scalar loop below does 8 and 9.
    for (; i + 4 <= count; i += 4) {
        __m128 l = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(left + i), scale), lo), hi);
        __m128 r = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(right + i), scale), lo), hi);
        // Packing against zero leaves four 16-bit samples in the low half, which the unpack then
        // weaves into left, right, left, right.
        __m128i l16 = _mm_packs_epi32(_mm_cvtps_epi32(l), _mm_setzero_si128());
        __m128i r16 = _mm_packs_epi32(_mm_cvtps_epi32(r), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(l16, r16));
    }
#endif
    for (; i < count; ++i) frames[i] = Frame{float_to_s16(left[i]), float_to_s16(right[i])};
}

void convert_interleaved_stereo(const float* samples, std::size_t count, Frame* frames) {
    auto* out = reinterpret_cast<std::int16_t*>(frames);
    // count is in frames, while the loops here step over single samples.
    const std::size_t n = 2 * count;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(32768.0f), lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    // Eight samples are four frames; they are already interleaved, so packing alone keeps their
    // order.
    for (; i + 8 <= n; i += 8) {
        __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(samples + i), scale), lo), hi);
        __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(samples + i + 4), scale), lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    for (; i < n; ++i) out[i] = float_to_s16(samples[i]);
}

std::size_t FrameBuffer::skip(std::size_t n) {
    // position_ never passes size_, so the subtraction cannot wrap. With 3 frames left, skip(5)
    // drops 3 and returns 2.
    const std::size_t here = std::min(n, size_ - position_);
    position_ += here;
    return n - here;
}

void FrameBuffer::assign_interleaved(const std::int16_t* samples, std::size_t count, unsigned channels) {
    if (channels == 2) {
        // count is in samples over both channels; an odd last one is dropped, so 5 samples give 2
        // frames.
        frames_.resize(count / 2);
        static_assert(sizeof(Frame) == 2 * sizeof(std::int16_t));
        std::memcpy(static_cast<void*>(frames_.data()), samples, frames_.size() * sizeof(Frame));
        return converted(frames_.size());
    }
    // Every channel count other than 2 is taken as mono.
    frames_.resize(count);
    for (std::size_t i = 0; i < count; ++i) frames_[i] = Frame{samples[i], samples[i]};
    converted(count);
}

void FrameBuffer::assign_planar_stereo(const float* left, const float* right, std::size_t count) {
    frames_.resize(count);
    convert_planar_stereo(left, right, count, frames_.data());
    converted(count);
}

void FrameBuffer::assign_planar_stereo(const std::int16_t* left, const std::int16_t* right, std::size_t count) {
    frames_.resize(count);
    for (std::size_t i = 0; i < count; ++i) frames_[i] = Frame{left[i], right[i]};
    converted(count);
}

void FrameBuffer::assign_planar(const float* const* planes, std::size_t count, const std::vector<float>& left_gains,
                                const std::vector<float>& right_gains) {
    frames_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        float l = 0, r = 0;
        // left_gains sets how many planes are read, so planes and right_gains need at least as
        // many entries.
        for (std::size_t c = 0; c < left_gains.size(); ++c) {
            l += planes[c][i] * left_gains[c];
            r += planes[c][i] * right_gains[c];
        }
        // Clipping comes after the sum: two planes at 0.75 with gains of 1 reach 1.5 and end as
        // 32767.
        frames_[i] = Frame{float_to_s16(l), float_to_s16(r)};
    }
    converted(count);
}

}  // namespace pennon_core::backend::audio
