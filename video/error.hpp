#pragma once
// The video error: what registration, preload and decoding of a stream return.
// Codec errors travel boxed, so that each codec keeps its own error type.
#include <cstdint>
#include <memory>
#include <string>

#include <fmt/format.h>  // defines the string formatter's format, which this one calls

#include "render/render_error.hpp"
#include "swf/types/bitmap.hpp"

namespace pennon_video {

// A codec's own error, carried inside Error::DecoderError.
class BoxedError {
public:
    virtual ~BoxedError() = default;
    virtual std::string text() const = 0;
    // The variant name with its payload in parentheses.
    virtual std::string debug() const = 0;
    // The error this one wraps, if any.
    virtual const BoxedError* source() const { return nullptr; }
};

// A decoder error that is only a text.
class TextError final : public BoxedError {
public:
    explicit TextError(std::string text) : text_(std::move(text)) {}
    std::string text() const override { return text_; }
    std::string debug() const override { return fmt::format("\"{}\"", text_); }

private:
    std::string text_;
};

enum class ErrorKind : std::uint8_t {
    SeekingBeforeDecoding,
    UnsupportedCodec,
    VideoStreamIsNotRegistered,
    BitmapError,
    DecodingNotSupported,
    NoOutputFrame,
    MultipleOutputFrames,
    DecoderError,
};

struct Error {
    ErrorKind kind = ErrorKind::DecoderError;
    std::uint32_t frame = 0;                                      // SeekingBeforeDecoding
    swf::types::VideoCodec codec = swf::types::VideoCodec::None;  // UnsupportedCodec
    pennon_render::Error bitmap_error;                            // BitmapError
    std::shared_ptr<const BoxedError> decoder;                    // DecoderError

    static Error of(ErrorKind kind) { return Error{kind, 0, swf::types::VideoCodec::None, {}, nullptr}; }
    static Error seeking_before_decoding(std::uint32_t frame);
    static Error unsupported_codec(swf::types::VideoCodec codec);
    static Error bitmap(pennon_render::Error e);
    static Error boxed(std::shared_ptr<const BoxedError> e);
    static Error text(std::string message);

    std::string display() const;
};

const char* video_codec_name(swf::types::VideoCodec codec);

}  // namespace pennon_video

template <>
struct fmt::formatter<pennon_video::Error> : fmt::formatter<std::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_video::Error& e, FormatContext& ctx) const {
        return fmt::formatter<std::string_view>::format(e.display(), ctx);
    }
};
