/*
 * Turns a library bitmap into a texture when it is first drawn and finds the template object of a
 * library entry. The texture is remembered through a weak handle, so a later call reuses it while
 * something else keeps it alive and otherwise decodes again.
 */
#include "core/display/character.hpp"

#include <chrono>
#include <utility>

#include "core/display/decode_stats.hpp"

#include "memory/admission.hpp"
#include "memory/memory_owners.hpp"
#include "render/backend.hpp"

namespace pennon_display {

// exchange() returns the old flag and sets it, so a run of refusals gives true, false, false until
// note_success() starts a new run.
bool BitmapCharacter::note_refusal() const { return !std::exchange(refused, true); }

std::expected<pennon_render::BitmapHandle, pennon_render::Error> BitmapCharacter::bitmap_handle(
    pennon_render::BitmapBackend& backend) const {
    if (handle) {
        // A texture of a lost device is made again.
        if (auto alive = handle->lock(); alive && !alive->is_lost()) return alive;
    }
    const bool stats = pennon_memory::bitmap_stats::on();
    const auto started = stats ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    auto bitmap = compressed->decode();
    if (stats) {
        const auto took =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
        // A failed decode is recorded with a time of 0.
        bitmap_stats::note_decode(
            compressed->jpeg() ? bitmap_stats::DecodeKind::Jpeg : bitmap_stats::DecodeKind::Lossless,
            compressed->width(), compressed->height(), bitmap ? static_cast<std::uint64_t>(took.count()) : 0);
    }
    if (!bitmap) {
        // The order of the conditions matters: note_refusal() changes the flag, so other errors
        // must not reach it.
        if (bitmap.error().kind == pennon_render::ErrorKind::NoMemory && note_refusal())
            pennon_memory::admission::note_refused("decoding a bitmap fill of the movie (drawn when there's memory)",
                                                   compressed->width(), compressed->height());
        return std::unexpected(bitmap.error());
    }
    note_success();
    // Only ever drawn: the renderer may keep it in its cheapest form.
    auto registered = backend.register_bitmap_drawn_only(std::move(*bitmap));
    // Only a successful registration replaces the remembered handle.
    if (registered) handle = std::weak_ptr<pennon_render::BitmapHandleImpl>(*registered);
    return registered;
}

std::optional<DisplayObject> template_object(const Character& c) {
    return std::visit(
        [](const auto& e) -> std::optional<DisplayObject> {
            // Chosen at compile time by whether the entry has an `object` member, so fonts, sounds
            // and bitmaps give nothing.
            if constexpr (requires { e.object; }) {
                return e.object;
            } else {
                return std::nullopt;
            }
        },
        c);
}

}  // namespace pennon_display
