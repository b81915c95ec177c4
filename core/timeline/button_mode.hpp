#pragma once
// Whether a clip acts as a button, takes focus and lets its children into
// the tab order.
#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

bool is_button_mode(UpdateContext& ctx, const DisplayObject& clip);
bool is_focusable(UpdateContext& ctx, const DisplayObject& clip);
bool is_tab_children_avm1(UpdateContext& ctx, const DisplayObject& clip);
// The AVM1 boolean reading of a value in a movie of a SWF version.
bool avm1_boolean(const pennon_core::ScriptValue& v, std::uint8_t swf_version);

}  // namespace pennon_timeline
