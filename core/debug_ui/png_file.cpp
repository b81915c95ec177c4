#include "core/debug_ui/png_file.hpp"

#include "core/bitmap/encode.hpp"
#include "render/bitmap_decode.hpp"

namespace pennon_debug_ui {

namespace {

class PngFileBytes final : public pennon_bitmap::EncodeOutput {
public:
    std::optional<pennon_bitmap::EncodeFailure> write(std::span<const std::uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
};

}  // namespace

std::string_view png_file_error_text(PngFileError e) {
    switch (e.failure) {
        case pennon_bitmap::EncodeFailure::OutOfMemory: return "out of memory";
        case pennon_bitmap::EncodeFailure::TooLarge: return "image too large";
        case pennon_bitmap::EncodeFailure::Encoder: return "the encoder refused the image";
    }
    return "unknown error";
}

std::expected<std::vector<std::uint8_t>, PngFileError> premultiplied_png(std::span<const std::uint8_t> rgba,
                                                                         std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> straight(rgba.begin(), rgba.end());
    pennon_render::utils::unmultiply_alpha_rgba(straight);
    PngFileBytes png;
    if (const auto failed = pennon_bitmap::encode_png(straight, width, height, 4, false, png))
        return std::unexpected(PngFileError{*failed});
    return std::move(png.data);
}

}  // namespace pennon_debug_ui
