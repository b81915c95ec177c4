#pragma once
// Variables and text that ActionScript 1/2 loads: loadVariables into a clip
// or object (form-encoded pairs become properties), LoadVars and XML (the
// text goes to onData). Each load is one future; it keeps its target alive
// as a dynamic root and locks the player once to fetch and once to deliver.
#include "core/backend/navigator.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_loading {

pennon::Future<pennon_core::LoadResult> load_form_into_object(pennon_core::UpdateContext& ctx,
                                                              pennon_gc::GcErased target, pennon_core::Request request);

pennon::Future<pennon_core::LoadResult> load_form_into_load_vars(pennon_core::UpdateContext& ctx,
                                                                 pennon_gc::GcErased target,
                                                                 pennon_core::Request request);

}  // namespace pennon_loading
