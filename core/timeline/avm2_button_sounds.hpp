#pragma once
// The ActionScript 3 button character's part that preload fills: its
// transition sounds, and instances that share them with the template.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/display/ops.hpp"
#include "swf/types_fwd.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_timeline {

// The empty sounds cell a new button character's template starts with.
std::shared_ptr<std::array<std::optional<swf::types::ButtonSound>, 4>> new_avm2_button_sounds();
// The sounds of a DefineButtonSound, in its order (over-up to idle, idle to
// over-up, over-up to over-down, over-down to over-up), for every instance.
void set_avm2_button_sounds(pennon_gc::Mutation& mc, const pennon_display::DisplayObject& button,
                            const swf::types::ButtonSounds& sounds);
// A new instance of the library's template: its base copied, the same sounds.
pennon_display::DisplayObject instantiate_avm2_button(pennon_gc::Mutation& mc,
                                                      const pennon_display::DisplayObject& tmpl);

}  // namespace pennon_timeline
