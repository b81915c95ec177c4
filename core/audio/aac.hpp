#pragma once
// AAC substreams through faad2: each chunk is one raw AAC frame.
#include <fmt/core.h>

#include <cstdint>
#include <expected>
#include <string>

#include "core/audio/tag_reader.hpp"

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

template <>
struct fmt::formatter<pennon_core::backend::audio::AacError> : fmt::formatter<fmt::string_view> {
    format_context::iterator format(pennon_core::backend::audio::AacError e, format_context& ctx) const {
        return fmt::formatter<fmt::string_view>::format(e == pennon_core::backend::audio::AacError::NotOpened
                                                            ? "the AAC decoder could not be opened"
                                                            : "invalid AAC configuration",
                                                        ctx);
    }
};
