/*
 * Declares natives that share one signature, so a prototype table can hold any of them as a plain
 * function pointer: the activation, the `this` object and the arguments go in, and a value or a
 * script error comes out. The argument span may be shorter than a native expects, so each reads
 * missing arguments as undefined or checks the size. The cache, scroll and scale9 natives find
 * their clip through clip_of and give undefined when there is none. Their rectangle setters share
 * object_to_rectangle, whose empty result means a field was missing, not that an error occurred.
 */
#pragma once
// The MovieClip natives that make, remove, reorder and measure clips
// (movie_clip_manage.cpp) and load (movie_clip_loads.cpp), for the prototype's table (movie_clip.cpp).
#include <optional>

#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/movie_clip.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core::avm1::globals::movie_clip {

// The clip of a `this` whose payload is a movie clip.
std::optional<DisplayObject> clip_of(Object this_obj);

Result<Value> attach_movie(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> attach_bitmap(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> swap_depths(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> local_to_global(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> global_to_local(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> hit_test(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> get_bounds(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> duplicate_movie_clip(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> remove_movie_clip(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> start_drag(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> stop_drag_method(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> get_next_highest_depth(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> get_instance_at_depth(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> create_empty_movie_clip(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> create_text_field(Activation& activation, Object this_obj, std::span<const Value> args);
// movie_clip_view.cpp
Result<Value> get_cache_as_bitmap(Activation& activation, Object this_obj, std::span<const Value> args);
// Writes the requested flag, while the getter reads whether a cache exists, so the value read back
// can differ from the one written.
Result<Value> set_cache_as_bitmap(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> get_scroll_rect(Activation& activation, Object this_obj, std::span<const Value> args);
// A value that is not an object turns the scroll rectangle off. An object that lacks one of the
// four fields turns it on but leaves the stored rectangle alone.
Result<Value> set_scroll_rect(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> get_scale9_grid(Activation& activation, Object this_obj, std::span<const Value> args);
// Here an object that lacks a field changes nothing, while a value that is not an object resets
// the grid.
Result<Value> set_scale9_grid(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> get_text_snapshot(Activation& activation, Object this_obj, std::span<const Value> args);
// movie_clip_loads.cpp
Result<Value> get_url(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> load_variables(Activation& activation, Object this_obj, std::span<const Value> args);
Result<Value> load_movie(Activation& activation, Object this_obj, std::span<const Value> args);
// movie_clip_audio.cpp
Result<Value> attach_audio(Activation& activation, Object this_obj, std::span<const Value> args);

// x, y, width and height read from an object's own or stored fields (none
// when one is missing), whole pixels, as twips.
Result<std::optional<pennon_display::Rect>> object_to_rectangle(Activation& activation, Object o);

}  // namespace pennon_core::avm1::globals::movie_clip
