#pragma once
// AAC substreams through libavcodec: each chunk is one raw AAC frame. The
// first decoded frame, the encoder's priming, is dropped.
#include <fmt/format.h>  // defines the string formatter's format, which this one calls

#include <cstdint>
#include <expected>
#include <string>

#include "core/audio/frame_buffer.hpp"
#include "core/audio/tag_reader.hpp"
#include "libav/packets.hpp"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace pennon_core::backend::audio {

// The library's refusal: no decoder, or a configuration it won't take.
enum class AacError : std::uint8_t { NotOpened, InvalidConfiguration };

class AacSubstreamDecoder final : public Decoder {
public:
    // Configured from the AudioSpecificConfig when given, else from the rate
    // and layout.
    static std::expected<std::unique_ptr<AacSubstreamDecoder>, AacError> make(
        Substream substream, std::uint16_t sample_rate, bool is_stereo,
        const std::optional<std::vector<std::uint8_t>>& codec_config);
    ~AacSubstreamDecoder() override;

    std::optional<Frame> next() override {
        if (auto f = frames_.take()) return f;
        return next_after_decode();
    }
    std::size_t read_frames(std::span<Frame> out) override;
    std::uint8_t num_channels() const override { return channels_; }
    std::uint16_t sample_rate() const override { return sample_rate_; }

private:
    AacSubstreamDecoder(AVCodecContext* context, Substream substream);
    std::optional<Frame> next_after_decode();
    // Decodes chunks until one gives samples; false when the chunks ran out.
    bool decode_next();
    void take_samples();

    AVCodecContext* context_;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* shown_ = nullptr;  // the frame whose samples frames_ gives
    SubstreamTagReader reader_;
    FrameBuffer frames_;
    pennon_libav::PacketBuffers buffers_;
    std::vector<float> left_gains_, right_gains_;
    bool primed_ = false;
    std::uint16_t sample_rate_ = 0;
    std::uint8_t channels_ = 0;
    bool is_finished_ = false;
};

}  // namespace pennon_core::backend::audio

template <>
struct fmt::formatter<pennon_core::backend::audio::AacError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(pennon_core::backend::audio::AacError e, FormatContext& ctx) const {
        return fmt::formatter<fmt::string_view>::format(e == pennon_core::backend::audio::AacError::NotOpened
                                                            ? "the AAC decoder could not be opened"
                                                            : "invalid AAC configuration",
                                                        ctx);
    }
};
