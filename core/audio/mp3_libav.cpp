// MPEG audio frames through libavcodec, one packet a frame, from the pooled
// buffers the library keeps without copying.
#include "libav/libav.hpp"

#include <utility>

#include "core/audio/mp3_library.hpp"
#include "libav/packets.hpp"

namespace pennon_core::backend::audio::mp3 {

namespace {

const pennon_libav::Libav& av() { return pennon_libav::loaded(); }

class LibavFrames final : public FrameDecoder {
public:
    ~LibavFrames() override {
        av().avcodec_free_context(&context_);
        av().av_packet_free(&packet_);
        av().av_frame_free(&frame_);
        av().av_frame_free(&shown_);
    }

    bool decode(std::span<const std::uint8_t> frame, bool keep, FrameBuffer& out) override {
        if (!buffers_.load(packet_, frame)) return false;
        // A damaged frame is refused and skipped; the stream goes on.
        const bool sent = av().avcodec_send_packet(context_, packet_) >= 0;
        av().av_packet_unref(packet_);
        if (!sent) return false;
        bool got = false;
        while (av().avcodec_receive_frame(context_, frame_) == 0) {
            if (keep && take(out)) {
                got = true;
                // The buffer refers to this frame's planes: kept until the next.
                std::swap(frame_, shown_);
            }
            av().av_frame_unref(frame_);
        }
        return got;
    }

    bool restart() override {
        av().avcodec_flush_buffers(context_);
        return true;
    }

    bool open(const AVCodec* codec) {
        context_ = av().avcodec_alloc_context3(codec);
        packet_ = av().av_packet_alloc();
        frame_ = av().av_frame_alloc();
        shown_ = av().av_frame_alloc();
        if (!context_ || !packet_ || !frame_ || !shown_) return false;
        context_->thread_count = 1;
        return av().avcodec_open2(context_, codec, nullptr) >= 0;
    }

private:
    bool take(FrameBuffer& out) {
        const int channels = frame_->ch_layout.nb_channels;
        const auto count = static_cast<std::size_t>(frame_->nb_samples);
        if (channels < 1 || channels > 2 || count == 0) return false;
        const int last = channels - 1;
        if (frame_->format == AV_SAMPLE_FMT_FLTP) {
            const auto* planes = reinterpret_cast<const float* const*>(frame_->extended_data);
            out.refer_planar_stereo(planes[0], planes[last], count);
            return true;
        }
        if (frame_->format == AV_SAMPLE_FMT_S16P) {
            const auto* planes = reinterpret_cast<const std::int16_t* const*>(frame_->extended_data);
            out.assign_planar_stereo(planes[0], planes[last], count);
            return true;
        }
        return false;
    }

    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* shown_ = nullptr;  // the frame whose samples the buffer gives
    pennon_libav::PacketBuffers buffers_;
};

}  // namespace

std::expected<std::unique_ptr<FrameDecoder>, Error> open_libavcodec(const FrameHeader& first) {
    if (auto loaded = pennon_libav::load(); !loaded) return std::unexpected(Error::library(loaded.error()));
    pennon_libav::route_library_log_once();
    // The decoder ffmpeg chooses for the layer: fixed point for I and II,
    // floating point for III.
    static constexpr AVCodecID kIds[3] = {AV_CODEC_ID_MP1, AV_CODEC_ID_MP2, AV_CODEC_ID_MP3};
    const AVCodec* codec = av().avcodec_find_decoder(kIds[first.layer - 1]);
    if (!codec) return std::unexpected(Error::library("libavcodec has no decoder for the stream's layer"));
    auto frames = std::make_unique<LibavFrames>();
    if (!frames->open(codec)) return std::unexpected(Error::library("the MP3 decoder could not be opened"));
    return frames;
}

}  // namespace pennon_core::backend::audio::mp3
