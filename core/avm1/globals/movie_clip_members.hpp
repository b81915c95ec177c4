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

#define MC_NATIVE(name) Result<Value> name(Activation& activation, Object this_obj, std::span<const Value> args)

MC_NATIVE(attach_movie);
MC_NATIVE(attach_bitmap);
MC_NATIVE(swap_depths);
MC_NATIVE(local_to_global);
MC_NATIVE(global_to_local);
MC_NATIVE(hit_test);
MC_NATIVE(get_bounds);
MC_NATIVE(duplicate_movie_clip);
MC_NATIVE(remove_movie_clip);
MC_NATIVE(start_drag);
MC_NATIVE(stop_drag_method);
MC_NATIVE(get_next_highest_depth);
MC_NATIVE(get_instance_at_depth);
MC_NATIVE(create_empty_movie_clip);
MC_NATIVE(create_text_field);
// movie_clip_view.cpp
MC_NATIVE(get_cache_as_bitmap);
MC_NATIVE(set_cache_as_bitmap);
MC_NATIVE(get_scroll_rect);
MC_NATIVE(set_scroll_rect);
MC_NATIVE(get_scale9_grid);
MC_NATIVE(set_scale9_grid);
MC_NATIVE(get_text_snapshot);
// movie_clip_loads.cpp
MC_NATIVE(get_url);
MC_NATIVE(load_variables);
MC_NATIVE(load_movie);
// movie_clip_audio.cpp
MC_NATIVE(attach_audio);

#undef MC_NATIVE

// x, y, width and height read from an object's own or stored fields (none
// when one is missing), whole pixels, as twips.
Result<std::optional<pennon_display::Rect>> object_to_rectangle(Activation& activation, Object o);

}  // namespace pennon_core::avm1::globals::movie_clip
