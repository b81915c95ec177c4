#pragma once
// Why a loaded movie's preload step failed, as the text the frame loop logs.
#include <fmt/format.h>

#include <string>

namespace pennon_core {

struct PreloadError {
    std::string text;
};

}  // namespace pennon_core

template <>
struct fmt::formatter<pennon_core::PreloadError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_core::PreloadError& e, FormatContext& ctx) const {
        return fmt::formatter<fmt::string_view>::format(e.text, ctx);
    }
};
