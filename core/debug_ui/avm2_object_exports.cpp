#include "core/debug_ui/avm2_object_exports.hpp"

#include <cstring>

#include "base/log.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/bitmap/encode.hpp"
#include "core/debug/identity_text.hpp"
#include "core/player/update_context.hpp"
#include "render/bitmap_decode.hpp"

namespace pennon_debug_ui {

namespace {

class Avm2PngBuffer final : public pennon_bitmap::EncodeOutput {
public:
    std::optional<pennon_bitmap::EncodeFailure> write(std::span<const std::uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
};

const char* avm2_png_failure_text(pennon_bitmap::EncodeFailure f) {
    switch (f) {
        case pennon_bitmap::EncodeFailure::OutOfMemory: return "out of memory";
        case pennon_bitmap::EncodeFailure::TooLarge: return "image too large";
        case pennon_bitmap::EncodeFailure::Encoder: return "the encoder refused the image";
    }
    return "unknown error";
}

}  // namespace

void save_bitmap_png(pennon_core::UpdateContext& ctx, pennon_bitmap::BitmapRawData& bitmap, const void* address,
                     std::vector<pennon_core::Message>& messages) {
    bitmap.sync(ctx.renderer);
    const std::uint32_t width = bitmap.width(), height = bitmap.height();
    const auto pixels = bitmap.pixels();
    // Without memory for a CPU copy the drawing stays in the texture alone.
    if (pixels.size() != std::size_t{width} * height) {
        PENNON_ERROR("pennon_debug_ui", "Couldn't create png: {}", "the bitmap's pixels are not held");
        return;
    }
    std::vector<std::uint8_t> straight(pixels.size() * 4);
    if (!straight.empty()) std::memcpy(straight.data(), pixels.data(), straight.size());
    pennon_render::utils::unmultiply_alpha_rgba(straight);
    Avm2PngBuffer png;
    if (const auto failed = pennon_bitmap::encode_png(straight, width, height, 4, false, png)) {
        PENNON_ERROR("pennon_debug_ui", "Couldn't create png: {}", avm2_png_failure_text(*failed));
        return;
    }
    messages.emplace_back(
        pennon_core::debug_message::SaveToFile{{pennon_core::identity_text(address) + ".png", std::move(png.data)}});
}

void save_byte_array(pennon_core::avm2::Object byte_array, std::vector<pennon_core::Message>& messages) {
    const auto storage = pennon_core::avm2::byte_array_data(byte_array).storage.borrow();
    const auto bytes = storage->bytes();
    messages.emplace_back(
        pennon_core::debug_message::SaveToFile{{pennon_core::identity_text(byte_array.ptr.get()) + ".bin",
                                                std::vector<std::uint8_t>(bytes.begin(), bytes.end())}});
}

}  // namespace pennon_debug_ui
