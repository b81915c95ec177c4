/*
 * Keeps a button character's four transition sounds in one shared cell. The setter writes into
 * that cell in place, and instantiation copies only the pointer to it, so a template and its
 * instances read the same slots.
 */
#include "core/timeline/avm2_button_sounds.hpp"

#include "core/timeline/avm2_button.hpp"

#include <memory>

#include "core/display/kinds.hpp"
#include "gc/arena.hpp"
#include "swf/types/button_sound.hpp"

namespace pennon_timeline {

std::shared_ptr<std::array<std::optional<swf::types::ButtonSound>, 4>> new_avm2_button_sounds() {
    return std::make_shared<std::array<std::optional<swf::types::ButtonSound>, 4>>();
}

void set_avm2_button_sounds(pennon_gc::Mutation& mc, const pennon_display::DisplayObject& button,
                            const swf::types::ButtonSounds& sounds) {
    auto& rec = button.as<pennon_display::Avm2ButtonRecord>().write(mc);
    // A cell is made only where none exists. An instance copied while the template's pointer was
    // null got that null, so the cell has to exist before instantiation for later sounds to reach
    // it.
    if (!rec.sounds) rec.sounds = new_avm2_button_sounds();
    // Slot order up to over, over to down, down to over, over to up.
    constexpr std::size_t slots[4] = {3, 0, 1, 2};
    for (std::size_t i = 0; i < 4; ++i) {
        auto& slot = (*rec.sounds)[slots[i]];
        // Emptying first lets an absent entry, or one with id 0, silence a slot filled by an
        // earlier call.
        slot.reset();
        const auto& s = sounds.sounds[i];
        if (s && s->id != 0) slot = s;
    }
}

pennon_display::DisplayObject instantiate_avm2_button(pennon_gc::Mutation& mc,
                                                      const pennon_display::DisplayObject& tmpl) {
    const auto& from = *tmpl.as<pennon_display::Avm2ButtonRecord>();
    auto made = pennon_display::make_object(mc, pennon_display::Kind::Avm2Button, from.movie);
    auto& to = made.as<pennon_display::Avm2ButtonRecord>().write(mc);
    pennon_display::clone_base(to, from);
    // One cell for the template and its instances: a later tag's sounds reach all.
    to.sounds = from.sounds;
    to.shared = from.shared;
    to.track_as_menu = from.track_as_menu;
    to.needs_construction = from.needs_construction;
    return made;
}

}  // namespace pennon_timeline
