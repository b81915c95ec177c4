#pragma once
// A streaming decoder of zlib streams (deflate with the zlib header and its
// Adler-32 check). Input may arrive split anywhere; the output is the same for
// every split. Output goes into the caller's buffer, whose earlier bytes are
// the history matches copy from, so nothing is copied twice.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string_view>

namespace swf::inflate {

// A stream that can't be decoded: why, in zlib's words, and the output the
// failing call wrote before the damage (good bytes, kept by most callers).
struct Failure {
    std::string_view text;
    std::size_t produced = 0;
};

enum class Status : std::uint8_t {
    NeedInput,   // all input taken; the stream goes on
    OutputFull,  // the output room is used up
    StreamEnd,   // the stream and its check value ended
};

struct Progress {
    std::size_t consumed = 0;  // input bytes taken
    std::size_t produced = 0;  // output bytes written
    Status status = Status::NeedInput;
};

// Output room: data[0, size) holds earlier output of this stream, new output
// goes from `size` up to `capacity`.
struct Output {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(Inflater&&) noexcept;
    Inflater& operator=(Inflater&&) noexcept;

    // Decodes what `in` allows into `out`. Matches reach back into
    // out.data[0, size) and, before it, the kept window. A failure stays:
    // later calls give it again, with nothing produced.
    std::expected<Progress, Failure> inflate(std::span<const std::uint8_t> in, Output out);

    // Output that the next Output's buffer won't hold: added to the window,
    // whose last 32 KiB are the history before that buffer's first byte.
    void keep_window(std::span<const std::uint8_t> earlier);

    bool finished() const;
    std::uint64_t total_out() const;

    struct State;

private:
    std::unique_ptr<State> s_;
};

}  // namespace swf::inflate
