#pragma once
// Byte sources and the decoder interfaces: every decoder reads one sequential
// byte source and yields stereo frames at the sound's own rate.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/audio/types.hpp"

namespace pennon_core::backend::audio {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class Cursor;

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to dest.size() bytes; fewer (0 at the end) when the data runs out.
    virtual std::size_t read(std::span<std::uint8_t> dest) = 0;
    // The seekable cursor, when this source is one.
    virtual Cursor* cursor() { return nullptr; }

    // Reads exactly dest.size() bytes; false when the source ended first (what
    // was found is consumed).
    bool read_exact(std::span<std::uint8_t> dest) {
        std::size_t got = 0;
        while (got < dest.size()) {
            std::size_t n = read(dest.subspan(got));
            if (n == 0) return false;
            got += n;
        }
        return true;
    }
};

// A seekable cursor over shared immutable bytes (a registered sound's body or
// one block of a movie's tag data).
class Cursor final : public ByteSource {
public:
    Cursor(SharedBytes data) : owner_(data), bytes_(*data) {}
    Cursor(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
        : owner_(std::move(owner)), bytes_(bytes) {}

    std::size_t read(std::span<std::uint8_t> dest) override;
    Cursor* cursor() override { return this; }

    std::size_t position() const { return pos_; }
    void set_position(std::size_t pos) { pos_ = pos; }
    std::size_t len() const { return bytes_.size(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::shared_ptr<const void> owner_;
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

class Decoder {
public:
    virtual ~Decoder() = default;
    // The next frame, or none at the end.
    virtual std::optional<Frame> next() = 0;
    // Up to out.size() frames into out, at least one unless at the end; the
    // count given. Decoding happens when next() would have decoded, so a
    // source that is still growing is read no earlier.
    virtual std::size_t read_frames(std::span<Frame> out);
    // Pulls and drops up to n frames; the count left unskipped.
    virtual std::size_t advance_by(std::size_t n);
    // Skips n frames, then returns the next.
    std::optional<Frame> nth(std::size_t n) {
        if (advance_by(n) != 0) return std::nullopt;
        return next();
    }
    virtual std::uint8_t num_channels() const = 0;
    virtual std::uint16_t sample_rate() const = 0;
};

class SeekableDecoder : public Decoder {
public:
    // Back to the first frame.
    virtual void reset() = 0;
    // Continue so that the next frame yielded is `frame`, counted from 0.
    virtual void seek_to_sample_frame(std::uint32_t frame) {
        reset();
        advance_by(frame);
    }
};

}  // namespace pennon_core::backend::audio
