#pragma once
// Where a preload's definitions go: the movie, its library, and the update
// they run in.
#include <cstdint>

#include "core/common/swf_movie.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
}
namespace pennon_library {
class MovieLibrary;
}

namespace pennon_timeline {

struct DefineTarget {
    pennon_core::UpdateContext& ctx;
    pennon_common::tag_utils::SwfMovie movie;
    pennon_gc::Gc<pennon_library::MovieLibrary> library;
    // Where the definition tag being read starts in the movie's data: a
    // definition after FreeCharacter takes effect when playback reaches it.
    std::uint64_t tag_start = 0;
};

}  // namespace pennon_timeline
