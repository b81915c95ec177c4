#pragma once
// AAC substreams through faad2: each chunk is one raw AAC frame.
#include <expected>
#include <string>

#include "core/audio/tag_reader.hpp"

namespace pennon_core::backend::audio {

class AacSubstreamDecoder final : public Decoder {
public:
    // Configured from the AudioSpecificConfig when given, else from the rate
    // and layout; the library's refusal comes back as its text.
    static std::expected<std::unique_ptr<AacSubstreamDecoder>, std::string> make(
        Substream substream, std::uint16_t sample_rate, bool is_stereo,
        const std::optional<std::vector<std::uint8_t>>& codec_config);
    ~AacSubstreamDecoder() override;

    std::optional<Frame> next() override;
    std::uint8_t num_channels() const override { return channels_; }
    std::uint16_t sample_rate() const override { return sample_rate_; }

private:
    AacSubstreamDecoder(void* handle, Substream substream);
    void* handle_;
    SubstreamTagReader reader_;
    std::vector<std::int16_t> buffer_;
    std::vector<std::uint8_t> packet_;
    std::size_t position_ = 0;
    std::uint16_t sample_rate_ = 0;
    std::uint8_t channels_ = 0;
    bool is_finished_ = false;
};

}  // namespace pennon_core::backend::audio
