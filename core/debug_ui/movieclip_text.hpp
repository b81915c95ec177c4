#pragma once
// The movie clip tab's "Current Frame" text: the frame, and the last label
// on or before it with that label's frame.
#include <string>

#include "core/timeline/movie_clip.hpp"

namespace pennon_debug_ui {

std::string current_frame_text(const pennon_timeline::ClipData& clip);

}  // namespace pennon_debug_ui
