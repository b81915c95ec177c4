/*
 * Declares a decoder that remembers its last picture and block geometry, so that an update frame
 * can send a few blocks and keep the rest. The error type beside it says why a frame was refused.
 */
#pragma once
// Screen Video: a picture of zlib-compressed blocks, each frame replacing some
// of them.
#include <cstdint>
#include <vector>

#include "video/backend.hpp"

namespace pennon_video_software::decoder::screen {

class ScreenError final : public pennon_video::BoxedError {
public:
    enum class Kind : std::uint8_t {
        UnexpectedEOF,
        DecompressionError,
        InvalidFrameType,
        MissingReferenceFrame,
        KeyframeInvalid,
    };
    explicit ScreenError(Kind kind, std::uint8_t frame_type = 0, std::string inflater = {})
        : kind_(kind), frame_type_(frame_type), inflater_(std::move(inflater)) {}
    Kind kind() const { return kind_; }
    std::uint8_t frame_type() const { return frame_type_; }
    std::string text() const override;
    std::string debug() const override;

private:
    Kind kind_;
    // Only InvalidFrameType reports it; the other kinds normally leave it 0.
    std::uint8_t frame_type_;
    std::string inflater_;  // the inflater's message, DecompressionError only
};

class ScreenVideoDecoder final : public pennon_video::VideoDecoder {
public:
    pennon_video::Result<pennon_video::FrameDependency> preload_frame(const pennon_video::EncodedFrame& frame) override;
    pennon_video::Result<void> decode_frame_dyn(const pennon_video::EncodedFrame& frame,
                                                pennon_video::PictureSink& sink) override;

private:
    std::vector<std::uint8_t> picture_;  // blue, green, red; bottom row first
    // Holds one inflated block at a time, then the finished picture that the sink sees.
    std::vector<std::uint8_t> scratch_;
    // Taken from the last accepted header and 0 before the first; a header that differs in any of
    // them resets both buffers.
    std::size_t width_ = 0, height_ = 0, block_width_ = 0, block_height_ = 0;
};

}  // namespace pennon_video_software::decoder::screen
