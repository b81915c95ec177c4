#pragma once
// The debug windows' PNG files: premultiplied RGBA pixels, their alpha taken
// out, encoded as an 8-bit RGBA PNG in memory.
#include <fmt/format.h>  // defines the string formatter's format, which this one calls

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap/encode.hpp"

namespace pennon_debug_ui {

// Why the encoder refused; its text is what "Couldn't create png: {}" shows.
struct PngFileError {
    pennon_bitmap::EncodeFailure failure;
};
std::string_view png_file_error_text(PngFileError e);

// The file's bytes.
std::expected<std::vector<std::uint8_t>, PngFileError> premultiplied_png(std::span<const std::uint8_t> rgba,
                                                                         std::uint32_t width, std::uint32_t height);

}  // namespace pennon_debug_ui

template <>
struct fmt::formatter<pennon_debug_ui::PngFileError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(pennon_debug_ui::PngFileError e, FormatContext& ctx) const {
        const auto text = pennon_debug_ui::png_file_error_text(e);
        return fmt::formatter<fmt::string_view>::format(fmt::string_view(text.data(), text.size()), ctx);
    }
};
