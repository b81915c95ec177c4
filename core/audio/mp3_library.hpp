#pragma once
// What decodes the whole frames Mp3Decoder cuts from its source: libmpg123
// or libavcodec's decoder (ffmpeg's own), whichever is faster for the stream.
// Both decode to float, converted to 16 bits as ffmpeg converts.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "core/audio/error.hpp"
#include "core/audio/frame_buffer.hpp"
#include "core/audio/mp3_frame.hpp"

namespace pennon_core::backend::audio::mp3 {

enum class Library : std::uint8_t { Mpg123, Libavcodec };

// libmpg123 is the faster up to about 1.5 bits a sample of a channel (128
// kbit/s of 44.1 kHz stereo, 32 of 22.05 kHz mono), libavcodec past that,
// for layer III (bench/audio); layers I and II stay with libmpg123.
Library faster_library(const FrameHeader& first);

class FrameDecoder {
public:
    virtual ~FrameDecoder() = default;
    // Decodes one whole frame; when `keep`, its samples go to `out`, which
    // may refer to the library's output until the next call. False when it
    // gave none (a damaged frame, or one the reservoir could not fill).
    virtual bool decode(std::span<const std::uint8_t> frame, bool keep, FrameBuffer& out) = 0;
    // Forgets every frame before: the next decodes as a stream's first.
    virtual bool restart() = 0;
};

// For a stream whose first frame with sound has this header.
std::expected<std::unique_ptr<FrameDecoder>, Error> open_mpg123(const FrameHeader& first);
std::expected<std::unique_ptr<FrameDecoder>, Error> open_libavcodec(const FrameHeader& first);

}  // namespace pennon_core::backend::audio::mp3
