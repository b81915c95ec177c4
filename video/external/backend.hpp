/*
 * Declares a backend that keeps two kinds of stream behind one handle type. A variant in the
 * stream table records which kind an entry is, and the overrides branch on it.
 */
#pragma once
// The video backend with H.264: H.264 streams get a decoder of their own
// (libavcodec's, or OpenH264's where libavcodec has none: it decodes only the
// baseline profile right), every other codec goes to an owned software
// backend.
#include <memory>
#include <optional>
#include <variant>

#include "video/external/decoder/openh264.hpp"
#include "video/software/backend.hpp"

namespace pennon_video_external {

class ExternalVideoBackend final : public pennon_video::VideoBackend {
public:
    // An empty codec is allowed: H.264 then depends on libavcodec alone, and registering such a
    // stream fails if that has no decoder either.
    explicit ExternalVideoBackend(std::optional<decoder::openh264::OpenH264Codec> codec) : codec_(std::move(codec)) {}

    pennon_video::Result<pennon_video::VideoStreamHandle> register_video_stream(
        std::uint32_t num_frames, std::uint16_t width, std::uint16_t height, pennon_video::VideoCodec codec,
        pennon_video::VideoDeblocking deblocking) override;
    pennon_video::Result<void> configure_video_stream_decoder(pennon_video::VideoStreamHandle stream,
                                                              std::span<const std::uint8_t> configuration) override;
    pennon_video::Result<pennon_video::FrameDependency> preload_video_stream_frame(
        pennon_video::VideoStreamHandle stream, const pennon_video::EncodedFrame& frame) override;
    pennon_video::Result<pennon_render::BitmapInfo> decode_video_stream_frame(
        pennon_video::VideoStreamHandle stream, const pennon_video::EncodedFrame& frame,
        pennon_render::RenderBackend& renderer) override;
    pennon_video::Result<pennon_render::BitmapInfo> flush_video_stream_frame(
        pennon_video::VideoStreamHandle stream, pennon_render::RenderBackend& renderer) override;
    pennon_video::Result<void> seek_video_stream(pennon_video::VideoStreamHandle stream) override;

private:
    // The unique_ptr makes this move-only, and with it the variant below, so entries have to be
    // moved into the table.
    struct Owned {
        std::unique_ptr<pennon_video::VideoDecoder> decoder;
        // Lives as long as the stream and is handed to the conversion again for each picture.
        pennon_video_software::StreamBitmap bitmap;
    };
    pennon_video::Result<std::unique_ptr<pennon_video::VideoDecoder>> make_h264_decoder() const;
    using ProxyOrStream = std::variant<pennon_video::VideoStreamHandle, Owned>;
    // Handles given to callers belong to this table; those inside its entries belong to software_.
    pennon_video::SlotMap<ProxyOrStream> streams_;
    pennon_video_software::SoftwareVideoBackend software_;
    // Copied into each OpenH264 decoder, so streams don't rely on this member, which is destroyed
    // before streams_.
    std::optional<decoder::openh264::OpenH264Codec> codec_;
};

}  // namespace pennon_video_external
