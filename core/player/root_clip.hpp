#pragma once
// The root movie's clip as far as the core holds it until the display list
// takes it over: its movie, its name and its script object. It stands at
// level 0 of the stage.
#include <optional>
#include <string>

#include "core/common/swf_movie.hpp"
#include "gc/gc.hpp"

namespace pennon_core {

struct RootClip {
    pennon_common::tag_utils::SwfMovie movie;
    std::string name;
    std::optional<pennon_gc::GcErased> avm1_object;
    std::optional<pennon_gc::GcErased> avm2_object;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(movie);
        t.visit(avm1_object);
        t.visit(avm2_object);
    }
};

}  // namespace pennon_core
