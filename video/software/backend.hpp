#pragma once
// The video backend that decodes every software codec itself: one decoder per
// stream, and one bitmap per stream updated in place frame by frame.
#include <memory>
#include <optional>

#include "render/bitmap_handle.hpp"
#include "video/backend.hpp"

namespace pennon_video_software {

// The bitmap a stream's last frame was registered as, with its geometry: a
// picture of another size or format gets a bitmap of its own.
struct StreamBitmap {
    pennon_render::BitmapHandle handle;  // empty until the first decoded frame
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    pennon_render::BitmapFormat format = pennon_render::BitmapFormat::Rgba;
};

struct VideoStream {
    std::unique_ptr<pennon_video::VideoDecoder> decoder;
    StreamBitmap bitmap;
};

class SoftwareVideoBackend final : public pennon_video::VideoBackend {
public:
    pennon_video::Result<pennon_video::VideoStreamHandle> register_video_stream(
        std::uint32_t num_frames, std::uint16_t width, std::uint16_t height, pennon_video::VideoCodec codec,
        pennon_video::VideoDeblocking deblocking) override;
    pennon_video::Result<void> configure_video_stream_decoder(pennon_video::VideoStreamHandle,
                                                              std::span<const std::uint8_t>) override {
        return {};
    }
    pennon_video::Result<pennon_video::FrameDependency> preload_video_stream_frame(
        pennon_video::VideoStreamHandle stream, const pennon_video::EncodedFrame& frame) override;
    pennon_video::Result<pennon_render::BitmapInfo> decode_video_stream_frame(
        pennon_video::VideoStreamHandle stream, const pennon_video::EncodedFrame& frame,
        pennon_render::RenderBackend& renderer) override;

    // The stream's decoder, for a backend that wraps this one; null when the
    // handle names no stream.
    pennon_video::VideoDecoder* decoder_of(pennon_video::VideoStreamHandle stream);

private:
    pennon_video::SlotMap<VideoStream> streams_;
};

// Registers the picture the first time, then updates the same bitmap in place;
// `check_remaking` also registers anew when the renderer asks for it.
pennon_video::Result<pennon_render::BitmapInfo> picture_to_bitmap(const pennon_video::BitmapView& picture,
                                                                  StreamBitmap& bitmap,
                                                                  pennon_render::RenderBackend& renderer,
                                                                  bool check_remaking);

}  // namespace pennon_video_software
