/*
 * Both decoders own their byte source and turn it into stereo frames one next() at a time,
 * repeating a mono sample in both channels. Their frames have a fixed size, so a frame number maps
 * straight to a byte offset. Nothing is buffered between calls: the source's position is the whole
 * playing state.
 */
#pragma once
// Uncompressed PCM and G.711 (A-law and mu-law) decoders.
#include <array>

#include "core/audio/decoder.hpp"

namespace pennon_core::backend::audio {

class PcmDecoder final : public SeekableDecoder {
public:
    // The source is not rewound: decoding begins wherever it stands.
    PcmDecoder(std::unique_ptr<ByteSource> source, bool is_stereo, std::uint16_t sample_rate, bool is_16_bit)
        : source_(std::move(source)), sample_rate_(sample_rate), is_stereo_(is_stereo), is_16_bit_(is_16_bit) {}

    std::optional<Frame> next() override;
    std::size_t advance_by(std::size_t n) override;
    std::uint8_t num_channels() const override { return is_stereo_ ? 2 : 1; }
    std::uint16_t sample_rate() const override { return sample_rate_; }
    void reset() override;
    void seek_to_sample_frame(std::uint32_t frame) override;

private:
    // 1, 2 or 4 bytes. Reads, skips and seeks all use this, so 16-bit stereo frame 100 begins at
    // byte 400.
    std::size_t frame_bytes() const { return (is_stereo_ ? 2u : 1u) * (is_16_bit_ ? 2u : 1u); }
    std::unique_ptr<ByteSource> source_;
    // Only reported to the caller; no resampling happens here.
    std::uint16_t sample_rate_;
    bool is_stereo_;
    bool is_16_bit_;
};

// The ITU-T G.711 expansions to 16-bit linear PCM.
std::int16_t alaw_to_linear(std::uint8_t a);
std::int16_t ulaw_to_linear(std::uint8_t u);

class G711Decoder final : public SeekableDecoder {
public:
    enum class Law : std::uint8_t { A, Mu };
    G711Decoder(std::unique_ptr<ByteSource> source, Law law);

    std::optional<Frame> next() override;
    std::size_t advance_by(std::size_t n) override;
    std::uint8_t num_channels() const override { return 1; }
    // Always 8000 Hz, whatever the format record says.
    std::uint16_t sample_rate() const override { return 8000; }
    void reset() override;
    void seek_to_sample_frame(std::uint32_t frame) override;

private:
    std::unique_ptr<ByteSource> source_;
    // Points to a static table chosen by the law in the constructor; not owned, and valid for the
    // life of the program.
    const std::array<std::int16_t, 256>* table_;
};

}  // namespace pennon_core::backend::audio
