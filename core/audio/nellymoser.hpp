#pragma once
// Nellymoser sounds: 64-byte blocks read from the source, 256 samples each, the
// first 256 frames of a new decoder silent.
#include <array>

#include "core/audio/decoder.hpp"
#include "core/audio/nellymoser/block.hpp"

namespace pennon_core::backend::audio {

class NellymoserDecoder final : public SeekableDecoder {
public:
    NellymoserDecoder(std::unique_ptr<ByteSource> source, std::uint16_t sample_rate)
        : source_(std::move(source)), sample_rate_(sample_rate) {}

    std::optional<Frame> next() override;
    std::uint8_t num_channels() const override { return 1; }
    std::uint16_t sample_rate() const override { return sample_rate_; }
    // Rewinds the source and clears the overlap; the rest of the current block
    // still plays first.
    void reset() override;
    // Over a cursor: straight to the block, decoding the one before it for its
    // overlap.
    void seek_to_sample_frame(std::uint32_t frame) override;

private:
    bool decode_next_block();
    std::unique_ptr<ByteSource> source_;
    std::uint16_t sample_rate_;
    nellymoser_decoder::BlockDecoder block_;
    std::array<float, nellymoser_decoder::BLOCK_SAMPLES> frame_{};
    std::size_t frame_pos_ = 0;
};

}  // namespace pennon_core::backend::audio
