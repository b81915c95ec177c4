#pragma once
// MP3 (and MPEG layers I and II): the byte source cut into whole frames, each
// given from where it lies to the library faster for the stream (libmpg123 or
// libavcodec, mp3_library) and decoded to float; a seek restarts the library
// a few frames before its target so the bit reservoir and the filter banks
// are whole again there.
#include <cstddef>
#include <expected>
#include <optional>
#include <vector>

#include "core/audio/decoder.hpp"
#include "core/audio/error.hpp"
#include "core/audio/frame_buffer.hpp"
#include "core/audio/mp3_frame.hpp"
#include "core/audio/mp3_library.hpp"

namespace pennon_core::backend::audio {

class Mp3Decoder final : public SeekableDecoder {
public:
    // Through the faster library for the stream, or the one given (tests).
    static std::expected<std::unique_ptr<Mp3Decoder>, mp3::Error> make(
        std::unique_ptr<ByteSource> source, std::optional<mp3::Library> library = std::nullopt);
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

    // Sample frames of the whole stream, counted from its frame headers; 0
    // when the source is not seekable.
    std::uint64_t length();
    mp3::Library library() const { return library_; }

private:
    struct Found {
        mp3::FrameHeader header;
        std::size_t at = 0;  // of the frame, in view()
    };

    explicit Mp3Decoder(std::unique_ptr<ByteSource> source);
    // The bytes at hand: the cursor's, or those read from the source and not
    // yet used.
    std::span<const std::uint8_t> view() const;
    // At least n bytes at `pos_`; false when the source ends first.
    bool ensure(std::size_t n);
    // The next frame from `pos_`, past anything that is not one; none at the
    // end. Whole in view() for a cursor and where the sync was confirmed;
    // else its header at least. Depends only on where it starts, so the frame
    // index and the decode agree.
    std::optional<Found> find_frame();
    // Moves past the frame; records it in the index when it is the next one.
    void consume(const Found& f);
    // The whole frame, from where it lies, and moves past it; none when the
    // source ends first.
    std::optional<std::span<const std::uint8_t>> take_frame(const Found& f);
    bool refill();
    std::optional<Frame> next_after_refill();

    std::unique_ptr<ByteSource> source_;
    Cursor* cursor_ = nullptr;  // frames are read in place when the source is one
    std::vector<std::uint8_t> held_;
    std::size_t pos_ = 0;
    bool source_ended_ = false;

    std::unique_ptr<mp3::FrameDecoder> library_frames_;
    mp3::Library library_ = mp3::Library::Mpg123;

    std::optional<mp3::FrameHeader> first_;
    std::size_t first_at_ = 0;  // of the first frame with sound, in the cursor
    // Cursor offsets of the frames found so far, in order; frame_number_ is
    // that of the next frame.
    std::vector<std::size_t> index_;
    std::size_t frame_number_ = 0;
    std::size_t discard_ = 0;  // frames to decode without output, after a seek

    FrameBuffer frames_;
    std::uint16_t sample_rate_ = 0;
    std::uint8_t num_channels_ = 0;
    bool is_finished_ = false;
};

}  // namespace pennon_core::backend::audio
