#pragma once
// A filter's one-line description for the Display tab: its kind, then each
// field's name and value.
#include <string>

#include "render/filters.hpp"

namespace pennon_debug_ui {

std::string filter_description(const pennon_render::Filter& filter);

}  // namespace pennon_debug_ui
