#include "core/display/character.hpp"

#include <utility>

#include "memory/admission.hpp"
#include "render/backend.hpp"

namespace pennon_display {

bool BitmapCharacter::note_refusal() const { return !std::exchange(refused, true); }

std::expected<pennon_render::BitmapHandle, pennon_render::Error> BitmapCharacter::bitmap_handle(
    pennon_render::RenderBackend& backend) const {
    if (handle) {
        // A texture of a lost device is made again.
        if (auto alive = handle->lock(); alive && !alive->is_lost()) return alive;
    }
    auto bitmap = compressed->decode();
    if (!bitmap) {
        if (bitmap.error().kind == pennon_render::ErrorKind::NoMemory && note_refusal())
            pennon_memory::admission::note_refused("decoding a bitmap fill of the movie (drawn when there's memory)",
                                                   compressed->width(), compressed->height());
        return std::unexpected(bitmap.error());
    }
    note_success();
    // Only ever drawn: the renderer may keep it in its cheapest form.
    auto registered = backend.register_bitmap_drawn_only(std::move(*bitmap));
    if (registered) handle = std::weak_ptr<pennon_render::BitmapHandleImpl>(*registered);
    return registered;
}

std::optional<DisplayObject> template_object(const Character& c) {
    return std::visit(
        [](const auto& e) -> std::optional<DisplayObject> {
            if constexpr (requires { e.object; }) {
                return e.object;
            } else {
                return std::nullopt;
            }
        },
        c);
}

}  // namespace pennon_display
