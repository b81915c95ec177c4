#pragma once
// VP6 and VP6 with alpha through the VP6 core, each picture its coded size
// cut to the stream's bounds (or, without bounds, by FLV's size adjustment).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "video/backend.hpp"
#include "video/vp6/error.hpp"

namespace vp6_core {
class PvVideoBufferPool;
struct PvVideoBuffer;
}  // namespace vp6_core
namespace vp6_duck {
class VP56Decoder;
struct VP6BR;
}  // namespace vp6_duck

namespace pennon_video_software::decoder::vp6 {

class Vp6Error final : public pennon_video::BoxedError {
public:
    enum class Kind : std::uint8_t { DecoderError, UnexpectedSkipFrame, InvalidBufferType };
    explicit Vp6Error(Kind kind, vp6_core::DecoderError inner = vp6_core::DecoderError::Bug)
        : kind_(kind), inner_(inner) {}
    Kind kind() const { return kind_; }
    vp6_core::DecoderError inner() const { return inner_; }
    std::string text() const override;
    std::string debug() const override;

private:
    Kind kind_;
    vp6_core::DecoderError inner_;
};

// Appends the top-left width x height window of a plane, row by row; rows and
// columns the plane lacks are zeros, so each plane keeps its own cut size.
void crop(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> plane, std::size_t stride, std::uint16_t width,
          std::uint16_t height);

class Vp6Decoder final : public pennon_video::VideoDecoder {
public:
    // A bound of 0 leaves that dimension as the frames code it.
    Vp6Decoder(bool with_alpha, std::uint16_t width, std::uint16_t height);
    ~Vp6Decoder() override;
    pennon_video::Result<pennon_video::FrameDependency> preload_frame(const pennon_video::EncodedFrame& frame) override;
    pennon_video::Result<void> decode_frame_dyn(const pennon_video::EncodedFrame& frame,
                                                pennon_video::PictureSink& sink) override;

private:
    // The picture cut to its shown size; refused when memory can't hold it,
    // and then for every later picture of that size without asking again.
    pennon_video::Result<void> output(const vp6_core::PvVideoBuffer& picture, pennon_video::PictureSink& sink);
    pennon_video::Error refusal(std::uint32_t width, std::uint32_t height) const;

    std::unique_ptr<vp6_duck::VP56Decoder> core_;
    std::unique_ptr<vp6_core::PvVideoBufferPool> pool_;
    std::unique_ptr<vp6_duck::VP6BR> parser_;
    std::vector<std::uint8_t> output_;
    // The stream's declared size (0: none, as for FLV streams).
    std::uint16_t width_, height_;
    bool with_alpha_;
    std::uint8_t adjust_ = 0;
    bool started_ = false;
    bool warned_small_ = false;
    std::pair<std::uint32_t, std::uint32_t> refused_{};
    std::shared_ptr<vp6_core::PvVideoBuffer> last_;
};

}  // namespace pennon_video_software::decoder::vp6
