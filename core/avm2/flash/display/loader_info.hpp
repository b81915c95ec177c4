#pragma once
// The root movie's LoaderInfo: made when the root movie is installed, kept
// in the stage's record, loaded from the start with the root clip as its
// content; "init", "progress" and "complete" go to it.
#include <optional>

#include "core/avm2/allocators.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/script_object.hpp"
#include "core/common/swf_movie.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

struct LoaderInfoData : avm2::ScriptObjectData {
    LoaderInfoData(avm2::BaseParts b, pennon_common::tag_utils::SwfMovie m, avm2::Value uncaught)
        : ScriptObjectData(std::move(b.slots), b.instance_class, b.proto, b.vtable),
          movie(m),
          uncaught_error_events(uncaught) {}
    pennon_common::tag_utils::SwfMovie movie;
    avm2::Value uncaught_error_events;
    bool init_fired = false;
    bool complete_fired = false;

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(movie);
        t.visit(uncaught_error_events);
    }
};

bool is_loader_info(pennon_gc::GcErased e) noexcept;

// The root movie's LoaderInfo, made on first use; none without a stage or
// root movie, or when making it failed (logged).
std::optional<avm2::Object> root_loader_info(pennon_core::UpdateContext& ctx, avm2::Context& cx);

// "init" once, then "progress" and "complete" once the root clip has all
// its bytes; true once "complete" went out.
bool fire_root_init_and_complete(pennon_core::UpdateContext& ctx, avm2::Avm2& m, avm2::Object loader_info);

}  // namespace pennon_avm2_flash
