#pragma once
// H.264 streams of every profile decoded by libavcodec: the main and high
// ones (B-frames, CABAC, 8x8 transforms) exactly where OpenH264 does not,
// baseline ones faster than OpenH264. FLV's length-prefixed NAL units and its configuration
// record go to the library as they are; pictures come back in display order.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "libav/packets.hpp"
#include "video/backend.hpp"

struct AVBufferPool;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace pennon_video_external::decoder::avcodec {

class AvcodecH264Decoder final : public pennon_video::VideoDecoder {
public:
    static pennon_video::Result<std::unique_ptr<AvcodecH264Decoder>> create();
    ~AvcodecH264Decoder() override;

    pennon_video::Result<void> configure_decoder(std::span<const std::uint8_t> configuration) override;
    pennon_video::Result<pennon_video::FrameDependency> preload_frame(const pennon_video::EncodedFrame& frame) override;
    pennon_video::Result<void> decode_frame_dyn(const pennon_video::EncodedFrame& frame,
                                                pennon_video::PictureSink& sink) override;
    pennon_video::Result<void> flush_frame_dyn(pennon_video::PictureSink& sink) override;
    void drop_held_frames() override;

private:
    AvcodecH264Decoder(AVFrame* frame, AVPacket* packet) : frame_(frame), packet_(packet) {}
    pennon_video::Result<void> open(std::span<const std::uint8_t> record);
    // Moves every picture the library has ready into the queue.
    pennon_video::Result<void> receive_ready();
    pennon_video::Result<void> hand_over_next(pennon_video::PictureSink& sink);
    // The library's picture buffers: one block, its planes packed as the
    // render core takes them, where the picture's size allows (its rows
    // meet the library's alignment and no cropping applies); the library's
    // own elsewhere.
    static int get_buffer(AVCodecContext* context, AVFrame* frame, int flags);
    // Moves the frame into a held one when its planes are packed.
    AVFrame* hold_if_packed(AVFrame* frame);
    void release(AVFrame* held);

    AVCodecContext* context_ = nullptr;
    AVFrame* frame_;
    AVPacket* packet_;
    std::uint8_t length_size_ = 0;
    bool draining_ = false;
    // A packet may bring out more than one picture; the backend takes one per
    // call, so the rest wait here, packed.
    struct Packed {
        std::vector<std::uint8_t> data;
        AVFrame* held = nullptr;  // when set, the picture is its planes, not data
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    std::deque<Packed> ready_;
    Packed handed_;  // the view the sink was last given points here
    // Buffers of pictures handed over, kept for the next ones: a picture is
    // too large to allocate afresh for every frame.
    std::vector<std::vector<std::uint8_t>> spare_;
    std::vector<AVFrame*> spare_frames_;
    AVBufferPool* pool_ = nullptr;
    std::size_t pool_size_ = 0;
    pennon_libav::PacketBuffers buffers_;
};

}  // namespace pennon_video_external::decoder::avcodec
