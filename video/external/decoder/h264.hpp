#pragma once
// H.264 streams decoded by OpenH264: length-prefixed NAL units are rewritten
// with start codes, and each picture comes back as planar 4:2:0.
#include <cstdint>
#include <memory>
#include <vector>

#include "video/backend.hpp"
#include "video/external/decoder/openh264.hpp"

class ISVCDecoder;

namespace pennon_video_external::decoder::h264 {

class H264Decoder final : public pennon_video::VideoDecoder {
public:
    // Creates and initialises the library's decoder for one stream.
    static pennon_video::Result<std::unique_ptr<H264Decoder>> create(openh264::OpenH264Codec codec);
    ~H264Decoder() override;

    pennon_video::Result<void> configure_decoder(std::span<const std::uint8_t> configuration) override;
    pennon_video::Result<pennon_video::FrameDependency> preload_frame(const pennon_video::EncodedFrame& frame) override;
    pennon_video::Result<void> decode_frame_dyn(const pennon_video::EncodedFrame& frame,
                                                pennon_video::PictureSink& sink) override;
    // OpenH264 holds pictures back to put them in display order; these take
    // them out at the end of the stream, or drop them before a seek.
    pennon_video::Result<void> flush_frame_dyn(pennon_video::PictureSink& sink) override;
    void drop_held_frames() override;

private:
    H264Decoder(openh264::OpenH264Codec codec, ISVCDecoder* instance) : codec_(std::move(codec)), instance_(instance) {}
    std::vector<std::uint8_t> scratch_;
    openh264::OpenH264Codec codec_;
    ISVCDecoder* instance_;
    std::uint8_t length_size_ = 0;
};

}  // namespace pennon_video_external::decoder::h264
