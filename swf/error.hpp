#pragma once
// The error of every SWF reader. Cheap to move on the success path of a read:
// a tag, a fixed message view and one shared payload.
#include <fmt/core.h>

#include "swf/fmt_plain.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace swf::error {

// Kinds of I/O failure this package produces.
enum class IoErrorKind : std::uint8_t {
    UnexpectedEof,  // a field ran past the end of its input
    OutOfMemory,    // the admission hook or the allocator refused a body
    Interrupted,    // a read was interrupted (retried; never surfaces)
    WriteZero,      // a sink accepted no bytes
    Other,          // anything a byte source reports beyond these
};

// A tag or an action ended before its fields.
struct UnexpectedEof {
    friend bool operator==(UnexpectedEof, UnexpectedEof) { return true; }
};

// A boxed, thread-safe error value of any type, kept as the cause of another
// error. Typed<T> keeps the value so that callers can look at it again.
class ErrorSource {
public:
    virtual ~ErrorSource() = default;
    virtual std::string text() const = 0;
    virtual std::string debug() const { return text(); }
};

template <class T>
class TypedSource final : public ErrorSource {
public:
    explicit TypedSource(T value) : value_(std::move(value)) {}
    const T& value() const { return value_; }
    std::string text() const override { return fmt::format("{}", value_); }

private:
    T value_;
};

class Error {
public:
    enum class Kind : std::uint8_t {
        Avm1ParseError,
        AbcParseError,
        InvalidData,
        SwfParseError,
        IoError,
        Unsupported,
    };

    // Running out of bytes: IoError of kind UnexpectedEof without a message.
    static Error eof() { return Error(Kind::IoError, IoErrorKind::UnexpectedEof); }
    // Short reads of the container header carry the standard I/O message.
    static Error eof_fill() {
        Error e(Kind::IoError, IoErrorKind::UnexpectedEof);
        e.text_ = "failed to fill whole buffer";
        return e;
    }
    static Error io(IoErrorKind kind, std::string message = {});
    static Error out_of_memory(std::string_view what);
    // `text` must outlive every copy of the error (a literal).
    static Error invalid_data(std::string_view static_text) {
        Error e(Kind::InvalidData);
        e.text_ = static_text;
        return e;
    }
    static Error invalid_data_owned(std::string text);
    static Error unsupported(std::string_view static_text) {
        Error e(Kind::Unsupported);
        e.text_ = static_text;
        return e;
    }
    static Error unsupported_owned(std::string text);
    static Error swf_parse(std::uint16_t tag_code, std::shared_ptr<const ErrorSource> source);
    static Error swf_parse(std::uint16_t tag_code, const Error& source);
    static Error avm1_parse(std::shared_ptr<const ErrorSource> source);
    static Error abc_parse(std::shared_ptr<const ErrorSource> source);

    Kind kind() const { return kind_; }
    // Meaningful only for Kind::IoError.
    IoErrorKind io_kind() const { return io_kind_; }
    // Meaningful only for Kind::SwfParseError.
    std::uint16_t tag_code() const { return tag_code_; }
    // The cause of SwfParseError, Avm1ParseError and AbcParseError; null otherwise.
    const ErrorSource* source() const { return source_.get(); }
    const std::shared_ptr<const ErrorSource>& source_ptr() const { return source_; }
    // The message of InvalidData, Unsupported and IoError (may be empty).
    std::string_view message() const;

    bool is_out_of_memory() const { return kind_ == Kind::IoError && io_kind_ == IoErrorKind::OutOfMemory; }
    bool is_eof() const { return kind_ == Kind::IoError && io_kind_ == IoErrorKind::UnexpectedEof; }

    std::string to_string() const;

private:
    explicit Error(Kind kind, IoErrorKind io = IoErrorKind::Other) : kind_(kind), io_kind_(io) {}

    Kind kind_;
    IoErrorKind io_kind_;
    std::uint16_t tag_code_ = 0;
    std::string_view text_;                      // fixed message, or a view of owned text
    std::shared_ptr<const ErrorSource> source_;  // cause, or holder of owned text
};

// The display text of an I/O error kind when it carries no message.
std::string_view io_kind_text(IoErrorKind kind);

}  // namespace swf::error

namespace swf {
template <class T>
using Result = std::expected<T, error::Error>;
using Error = error::Error;
}  // namespace swf

template <>
struct fmt::formatter<swf::error::Error> : swf_plain_formatter {
    template <class Ctx>
    auto format(const swf::error::Error& e, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "{}", e.to_string());
    }
};

template <>
struct fmt::formatter<swf::error::UnexpectedEof> : swf_plain_formatter {
    template <class Ctx>
    auto format(swf::error::UnexpectedEof, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "unexpected end of SWF or tag");
    }
};
