#pragma once
// MP3 files loaded from a URL into sound objects of either machine: the
// bytes become one registered sound attached to the object, its ID3 tag is
// read, and the script hears onLoad/onID3 (ActionScript 1/2) or open,
// progress, id3, complete and ioError (ActionScript 3).
#include <cstdint>

#include "core/backend/navigator.hpp"
#include "core/loading/full_response.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_loading {

pennon::Future<pennon_core::LoadResult> load_sound_avm1(pennon_core::UpdateContext& ctx, pennon_gc::GcErased sound,
                                                        pennon_core::Request request, std::uint32_t load_id);

// Applies an answer to the Sound whose load `load_id` it is; an older load's
// answer is dropped.
pennon_core::LoadResult load_sound_avm1_data(pennon_core::UpdateContext& ctx, pennon_gc::GcErased sound,
                                             const FullResult& result, std::uint32_t load_id);

// How Sound.loadSound starts its load, after it set the Sound's load state
// up: a local file whose answer is there at once is applied before this
// returns; any other load (a file still being read too: reading it may need
// this thread) runs as a spawned future.
void start_sound_load_avm1(pennon_core::UpdateContext& ctx, pennon_gc::GcErased sound, pennon_core::Request request,
                           std::uint32_t load_id);

pennon::Future<pennon_core::LoadResult> load_sound_avm2(pennon_core::UpdateContext& ctx, pennon_gc::GcErased sound,
                                                        pennon_core::Request request);

// The backend's milliseconds as a Sound's duration: to the nearest whole
// number, halves away from zero, within 0..4294967295.
std::uint32_t sound_duration_ms(double ms);

}  // namespace pennon_loading
