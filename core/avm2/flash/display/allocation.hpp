#pragma once
// Display objects made by scripts: the allocators of Sprite and Shape and
// the finishing step every display class's allocator ends with.
#include <optional>

#include "core/avm2/flash/display_link.hpp"

namespace pennon_avm2_flash {

// Gives the new display object its script object of `cls`, marks it placed
// by script, runs its instantiation and first enter and construct steps
// before the class's constructor body runs.
avm2::Object initialize_for_allocator(pennon_core::UpdateContext& ctx, avm2::Context& cx, const DisplayObject& d,
                                      avm2::ClassObject cls);

// The library character SymbolClass binds to the first class from `cls` up
// to (not including) `base`, made by the timelines; nullopt when none of
// them is bound. A bound character that can't be made is #2136.
avm2::Result<std::optional<DisplayObject>> bound_symbol_instance(pennon_core::UpdateContext& ctx, avm2::Context& cx,
                                                                 avm2::ClassObject cls, avm2::Class base);

// Sprite and its subclasses (MovieClip among them): an empty movie clip of
// the root movie. Shape: an empty shape of the root movie. Both link to the
// display object a timeline is making instead, when there is one.
avm2::Result<avm2::Object> sprite_allocator(avm2::Context& cx, avm2::ClassObject cls);
avm2::Result<avm2::Object> shape_allocator(avm2::Context& cx, avm2::ClassObject cls);

}  // namespace pennon_avm2_flash
