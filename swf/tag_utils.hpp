#pragma once
// The tag walker of timelines: walks a tag stream by the container's rules
// (both header forms, unknown codes skipped, a truncated tag ends the stream,
// a failing handler is logged and the walk goes on).
#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "swf/error.hpp"
#include "swf/read.hpp"
#include "swf/tag_code.hpp"

namespace swf::tag_utils {

// The error of the tag walker and of the define step.
class Error {
public:
    enum class Kind : std::uint8_t {
        InvalidSwf,
        InvalidBitmap,
        InvalidFont,
        PreloadVideoIntoInvalidCharacter,
        IOError,
        InvalidSwfUrl,
    };

    static Error invalid_swf(swf::Error e) { return Error(Kind::InvalidSwf, std::move(e)); }
    // A reader's error met in a tag makes the movie invalid; implicit, so that
    // PENNON_TRY forwards a reader's failure as one.
    Error(swf::Error e) : Error(Kind::InvalidSwf, std::move(e)) {}  // NOLINT(google-explicit-constructor)
    static Error invalid_bitmap(std::string text) { return Error(Kind::InvalidBitmap, std::move(text)); }
    static Error invalid_font(std::string text) { return Error(Kind::InvalidFont, std::move(text)); }
    static Error preload_video_into_invalid_character(std::uint16_t id) {
        Error e(Kind::PreloadVideoIntoInvalidCharacter, std::string());
        e.id_ = id;
        return e;
    }
    static Error io_error(std::string text) { return Error(Kind::IOError, std::move(text)); }
    static Error invalid_swf_url() { return Error(Kind::InvalidSwfUrl, std::string()); }

    Kind kind() const { return kind_; }
    // The reader error of InvalidSwf.
    const swf::Error* swf_error() const { return std::get_if<swf::Error>(&payload_); }
    std::uint16_t character_id() const { return id_; }
    std::string to_string() const;

private:
    Error(Kind kind, std::variant<std::string, swf::Error> payload) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::uint16_t id_ = 0;
    std::variant<std::string, swf::Error> payload_;
};

enum class ControlFlow : std::uint8_t { Continue, Exit };

using HandlerResult = std::expected<ControlFlow, Error>;

namespace detail {
void log_truncated();
void log_unknown(std::uint16_t code);
void log_handler_error(TagCode code, const Error& e);
}  // namespace detail

// Walks tags from the reader's position, calling
// `handler(Reader& body, TagCode code, std::uint32_t length) -> HandlerResult`
// for each known tag with a reader limited to its body. Result: true when a
// handler asked to stop, false when the data ended inside a tag, or the
// end-of-data error of an incomplete header. The reader ends after the last
// handled tag, or at the end of the data.
template <class Handler>
std::expected<bool, Error> decode_tags(read::Reader& reader, Handler&& handler) {
    for (;;) {
        read::Bytes in = reader.as_slice();
        if (in.size() < 2) return std::unexpected(Error::invalid_swf(swf::Error::eof()));
        std::uint16_t word = static_cast<std::uint16_t>(in[0] | (in[1] << 8));
        std::size_t header = 2;
        std::uint32_t length = word & 0x3F;
        if (length == 0x3F) {
            if (in.size() < 6) {
                reader.set_input(in.subspan(in.size()));
                return std::unexpected(Error::invalid_swf(swf::Error::eof()));
            }
            length = static_cast<std::uint32_t>(in[2]) | (static_cast<std::uint32_t>(in[3]) << 8) |
                     (static_cast<std::uint32_t>(in[4]) << 16) | (static_cast<std::uint32_t>(in[5]) << 24);
            header = 6;
        }
        if (length > in.size() - header) {
            detail::log_truncated();
            reader.set_input(in.subspan(in.size()));
            return false;
        }
        read::Bytes body = in.subspan(header, length);
        reader.set_input(in.subspan(header + length));
        std::uint16_t code = word >> 6;
        auto tag = tag_code_from_u16(code);
        if (!tag) {
            detail::log_unknown(code);
            continue;
        }
        read::Reader body_reader(body, reader.version());
        HandlerResult r = handler(body_reader, *tag, length);
        if (!r) {
            detail::log_handler_error(*tag, r.error());
        } else if (*r == ControlFlow::Exit) {
            return true;
        }
    }
}

}  // namespace swf::tag_utils

template <>
struct fmt::formatter<swf::tag_utils::Error> : swf_plain_formatter {
    template <class Ctx>
    auto format(const swf::tag_utils::Error& e, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "{}", e.to_string());
    }
};
