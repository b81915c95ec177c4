#pragma once
// The render error: what fallible renderer and decoder operations return.
#include <string>

#include <fmt/core.h>

#include "render/bitmap_handle.hpp"

namespace pennon_render {

enum class ErrorKind : std::uint8_t {
    TooLarge,
    UnknownType,
    InvalidZlibCompression,
    InvalidJpeg,
    InvalidPng,
    InvalidGif,
    EmptyGif,
    UnknownHandle,
    Unimplemented,
    OutOfMemory,
    DeviceLost,
    NoMemory,
};

struct Error {
    ErrorKind kind = ErrorKind::UnknownType;
    // The zlib reader's or codec's error text, or the Unimplemented text.
    std::string detail;
    // The handle of UnknownHandle.
    BitmapHandle handle;

    static Error of(ErrorKind k, std::string d = {}) { return Error{k, std::move(d), nullptr}; }
    // The wrapped decoder error, for the codec variants only.
    const std::string* cause() const {
        return (kind == ErrorKind::InvalidJpeg || kind == ErrorKind::InvalidPng || kind == ErrorKind::InvalidGif)
                   ? &detail
                   : nullptr;
    }
    std::string display() const;
    std::string debug() const;
};

const char* error_kind_name(ErrorKind k);

}  // namespace pennon_render

template <>
struct fmt::formatter<pennon_render::Error> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_render::Error& e, FormatContext& ctx) const {
        return fmt::format_to(ctx.out(), "{}", e.display());
    }
};
