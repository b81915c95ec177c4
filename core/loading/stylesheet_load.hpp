#pragma once
// A CSS file loaded into an ActionScript 1/2 TextField.StyleSheet: the text
// goes to the sheet's own `parse`, what that returns to `onLoad` (both by
// name, so scripts may replace them).
#include <string>

#include "core/backend/navigator.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_loading {

pennon::Future<pennon_core::LoadResult> load_stylesheet(pennon_core::UpdateContext& ctx, pennon_gc::GcErased sheet,
                                                        std::string url);

}  // namespace pennon_loading
