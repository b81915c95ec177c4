#pragma once
// What the platform's audio layer reports when it refuses: its own text, or
// one of the few refusals this layer finds itself.
#include <fmt/format.h>  // defines the string formatter's format, which this one calls

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace pennon_frontend::audio {

struct PlatformError {
    enum class Kind : std::uint8_t { Platform, NoSuchFormat, DeviceGone };
    Kind kind = Kind::Platform;
    std::string detail;  // the platform's own text, for Platform

    static PlatformError platform(std::string text) { return {Kind::Platform, std::move(text)}; }
    static PlatformError of(Kind kind) { return {kind, {}}; }
    std::string_view text() const {
        switch (kind) {
            case Kind::NoSuchFormat: return "SDL has no such sample format";
            case Kind::DeviceGone: return "The requested device is no longer available";
            case Kind::Platform: break;
        }
        return detail;
    }
};

}  // namespace pennon_frontend::audio

template <>
struct fmt::formatter<pennon_frontend::audio::PlatformError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_frontend::audio::PlatformError& e, FormatContext& ctx) const {
        const auto text = e.text();
        return fmt::formatter<fmt::string_view>::format(fmt::string_view(text.data(), text.size()), ctx);
    }
};
