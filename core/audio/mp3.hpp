#pragma once
// MP3 through libmpg123: frames of 16-bit samples, seeking through the
// library's frame index.
#include <expected>

#include "core/audio/decoder.hpp"
#include "core/audio/error.hpp"
#include "core/audio/frame_buffer.hpp"

namespace pennon_core::backend::audio {

class Mp3Decoder final : public SeekableDecoder {
public:
    static std::expected<std::unique_ptr<Mp3Decoder>, mp3::Error> make(std::unique_ptr<ByteSource> source);
    ~Mp3Decoder() override;

    std::optional<Frame> next() override {
        if (auto f = frames_.take()) return f;
        return next_after_refill();
    }
    std::size_t read_frames(std::span<Frame> out) override;
    std::size_t advance_by(std::size_t n) override;
    std::uint8_t num_channels() const override { return num_channels_; }
    std::uint16_t sample_rate() const override { return sample_rate_; }
    void reset() override { seek_to_sample_frame(0); }
    void seek_to_sample_frame(std::uint32_t frame) override;

    // Sample frames of the whole stream as the library knows them, 0 when it
    // does not.
    std::uint64_t length() const;

    struct Impl;

private:
    explicit Mp3Decoder(std::unique_ptr<Impl> impl);
    bool refill();
    std::optional<Frame> next_after_refill();
    std::unique_ptr<Impl> impl_;
    FrameBuffer frames_;
    std::uint16_t sample_rate_ = 0;
    std::uint8_t num_channels_ = 0;
    std::uint8_t buffer_channels_ = 0;
    bool is_finished_ = false;
};

}  // namespace pennon_core::backend::audio
