#pragma once
// SWF ADPCM: the bitstream decoder, the per-block decoder of timeline streams
// and substreams (every block is a bitstream of its own) and the silence test.
#include <expected>
#include <vector>

#include "core/audio/decoder.hpp"
#include "core/audio/error.hpp"

namespace pennon_core::backend::audio {

// Hands out the blocks of a stream one by one as byte sources.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // The next block, or null when no further block is there.
    virtual std::unique_ptr<ByteSource> next_block() = 0;
};

// A body is packets of 4096 frames: the header's samples, then 4095 coded
// frames; the last packet may be cut anywhere between whole frames.
class AdpcmDecoder final : public SeekableDecoder {
public:
    // Reads the code-size byte; an empty source is refused.
    static std::expected<std::unique_ptr<AdpcmDecoder>, adpcm::Error> make(std::unique_ptr<ByteSource> source,
                                                                           bool is_stereo, std::uint16_t sample_rate);

    std::optional<Frame> next() override;
    std::uint8_t num_channels() const override { return num_channels_; }
    std::uint16_t sample_rate() const override { return sample_rate_; }
    // Over a cursor: back to the code-size byte, as a new decoder.
    void reset() override;
    // Over a cursor: straight to the packet holding the frame.
    void seek_to_sample_frame(std::uint32_t frame) override;

    std::uint32_t code_bits() const { return code_bits_; }

private:
    friend class AdpcmBlockDecoder;
    AdpcmDecoder(std::unique_ptr<ByteSource> source, bool is_stereo, std::uint16_t sample_rate)
        : source_(std::move(source)), num_channels_(is_stereo ? 2 : 1), sample_rate_(sample_rate) {}
    bool start();
    // Input from the given byte of a cursor's data on, with no bits held.
    void restart_input_at(std::size_t byte);
    // Makes more input bytes readable; false when the source has none.
    bool fill();
    std::uint64_t available_bits() const { return nbits_ + 8 * std::uint64_t{in_.size()}; }
    bool ensure_bits(std::uint32_t n);
    // Decodes the next run of frames of the current packet into frames_;
    // false when not one more frame is whole.
    bool decode_run();
    // next() once the run is used up.
    [[gnu::noinline]] std::optional<Frame> next_run();
    template <std::uint32_t Bits, std::uint32_t Channels>
    void decode_codes(Frame* out, std::uint32_t n);

    struct Channel {
        std::int32_t sample = 0;
        std::int32_t step_index = 0;
    };
    static constexpr std::uint32_t kRunFrames = 1024;

    std::unique_ptr<ByteSource> source_;
    // Input not yet taken into the bit accumulator: the rest of a cursor's
    // bytes, or of own_ for other sources.
    std::span<const std::uint8_t> in_;
    std::vector<std::uint8_t> own_;
    std::uint64_t acc_ = 0;  // the low nbits_ bits are unread, most significant first
    std::uint32_t nbits_ = 0;
    Channel channels_[2];
    std::uint8_t num_channels_;
    std::uint32_t code_bits_ = 4;
    std::uint16_t sample_rate_;
    std::uint16_t packet_pos_ = 0;  // frames of the current packet already decoded
    std::uint32_t run_pos_ = 0;
    std::uint32_t run_len_ = 0;
    Frame run_[kRunFrames];
};

// Decodes a stream block after block, each with its own header. Empty and
// header-only blocks are passed over.
class AdpcmBlockDecoder final : public Decoder {
public:
    // Takes the first block (an empty one when there is none yet).
    static std::expected<std::unique_ptr<AdpcmBlockDecoder>, adpcm::Error> make(std::unique_ptr<BlockSource> blocks,
                                                                                bool is_stereo,
                                                                                std::uint16_t sample_rate);
    std::optional<Frame> next() override;
    std::uint8_t num_channels() const override { return current_->num_channels(); }
    std::uint16_t sample_rate() const override { return current_->sample_rate(); }

private:
    AdpcmBlockDecoder(std::unique_ptr<BlockSource> blocks, std::unique_ptr<AdpcmDecoder> first, bool is_stereo,
                      std::uint16_t sample_rate)
        : blocks_(std::move(blocks)), current_(std::move(first)), is_stereo_(is_stereo), sample_rate_(sample_rate) {}
    [[gnu::noinline]] std::optional<Frame> next_from_source();
    std::unique_ptr<BlockSource> blocks_;
    std::unique_ptr<AdpcmDecoder> current_;
    bool is_stereo_;
    std::uint16_t sample_rate_;
};

// Whether a block decodes to nothing but zero samples from a zero start.
bool adpcm_block_is_silent(std::span<const std::uint8_t> block, bool is_stereo);

}  // namespace pennon_core::backend::audio
