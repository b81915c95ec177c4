#pragma once
// Where a preload's definitions go: the movie, its library, and the update
// they run in.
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
};

}  // namespace pennon_timeline
