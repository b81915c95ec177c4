#pragma once
// The display side of the run-time: display objects behind script objects,
// the activation's target clip, clip references and path properties. Only
// the files that reach the display list include this.
#include <cstdint>
#include <optional>

#include "core/avm1/activation.hpp"
#include "core/avm1/runtime.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_core::avm1 {

using pennon_display::DisplayObject;

// The update the running script belongs to; none outside a player.
pennon_core::UpdateContext* update_of(const Activation& a);

// The display object behind a display-object script object.
std::optional<DisplayObject> display_of(Object obj);
// The script object of a display object (none when it has none).
std::optional<Object> script_object_of(const DisplayObject& d);
// The script object, or a new bare one kept for it.
Object object_or_bare(Activation& a, const DisplayObject& d);
// The value a display object's script object reads as (undefined when none).
Value object_or_undef(const DisplayObject& d);

// The activation's target clip (the base clip unless SetTarget moved it).
std::optional<DisplayObject> target_clip(const Activation& a);
std::optional<DisplayObject> base_clip(const Activation& a);
// The target clip, or the root of the base clip when there is none.
std::optional<DisplayObject> target_or_root(const Activation& a);
// Makes `obj` (or none) the target, with the scope chain's target link.
void set_target_object(Activation& a, std::optional<Object> obj);
// SetTarget with a path text; "" returns to the base clip.
void set_target_path(Activation& a, AvmString path);

// The level's root, or none; and with creation of an empty clip.
std::optional<DisplayObject> get_level(const Activation& a, int32_t level);
std::optional<DisplayObject> get_or_create_level(Activation& a, int32_t level);

// A display object a value names: an object's own, or a path resolved from
// `start` (empty paths give none unless allowed).
Result<std::optional<DisplayObject>> resolve_target_display_object(Activation& a, const DisplayObject& start,
                                                                   Value target, bool allow_empty);

// What a function's root and parent preloads put in their registers for the
// activation's base clip: the root's script object (undefined when none);
// the parent's, or none when the parent is the stage, is missing or belongs
// to an AS3 movie (the preload then takes no register).
Value preload_root(const Activation& a);
std::optional<Value> preload_parent(const Activation& a);

// "_root", "_parent", "_global" and the level names of a display object.
std::optional<Value> resolve_path_property(Activation& a, const DisplayObject& d, WStr name);
std::optional<Value> parse_level(Activation& a, WStr name);

// Clip references.
std::optional<MovieClipReference> reference_from_object(Activation& a, Object obj);
struct ResolvedClip {
    Object object;
    bool from_cache = false;
    DisplayObject display;
};
std::optional<ResolvedClip> resolve_reference(Activation& a, MovieClipReference ref);
// The clip a reference names now, found without changing anything: no level
// made, no bare script object, the reference's cache kept. For the debug
// windows, which only look.
std::optional<DisplayObject> peek_reference(Activation& a, MovieClipReference ref);

// Stage's "frameRate" for movies from the maker's game hosts; none for
// other names and movies (stage_frame_rate.cpp).
std::optional<Value> stage_frame_rate(Activation& a, Object obj, WStr name);
std::optional<Result<void>> set_stage_frame_rate(Activation& a, Object obj, WStr name, Value value);

// The stage's quality steps for the quality properties.
void apply_stage_quality(Activation& a, uint8_t quality);

}  // namespace pennon_core::avm1
