/*
 * Turns an object's data into bytes and queues them as a file for the user to save. Nothing is
 * written to disk here: the message carries the name and the contents.
 */
#include "core/debug_ui/avm2_object_exports.hpp"

#include "base/log.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/png_file.hpp"

namespace pennon_debug_ui {

void save_bitmap_png(pennon_render::OffscreenBackend& renderer, pennon_bitmap::BitmapRawData& bitmap,
                     const void* address, std::vector<pennon_core::Message>& messages) {
    // Must come before pixels() is read, or drawing that so far exists only on the GPU would be
    // missing from the file.
    bitmap.sync(renderer);
    const std::uint32_t width = bitmap.width(), height = bitmap.height();
    const auto pixels = bitmap.pixels();
    // Without memory for a CPU copy the drawing stays in the texture alone.
    if (pixels.size() != std::size_t{width} * height) {
        PENNON_ERROR("pennon_debug_ui", "Couldn't create png: {}", "the bitmap's pixels are not held");
        return;
    }
    // Four bytes per pixel: a 2 by 3 bitmap has 6 pixels and passes 24 bytes.
    auto png = premultiplied_png(std::span(reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size() * 4),
                                 width, height);
    if (!png) {
        PENNON_ERROR("pennon_debug_ui", "Couldn't create png: {}", png.error());
        return;
    }
    messages.emplace_back(
        pennon_core::debug_message::SaveToFile{{pennon_core::identity_text(address) + ".png", std::move(*png)}});
}

void save_byte_array(pennon_core::avm2::Object byte_array, std::vector<pennon_core::Message>& messages) {
    const auto storage = pennon_core::avm2::byte_array_data(byte_array).storage.borrow();
    const auto bytes = storage->bytes();
    // The bytes are copied because the message outlives the borrow, and the script may change the
    // array afterwards.
    messages.emplace_back(
        pennon_core::debug_message::SaveToFile{{pennon_core::identity_text(byte_array.ptr.get()) + ".bin",
                                                std::vector<std::uint8_t>(bytes.begin(), bytes.end())}});
}

}  // namespace pennon_debug_ui
