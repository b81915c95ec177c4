#pragma once
// Frame labels and scenes of a clip's timeline, looked up by name and listed.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {

// AVM1 labels ignore ASCII case (their keys are stored lowered); AS3 labels match exactly.
std::optional<std::uint16_t> frame_label_to_number(const DisplayObject& clip, pennon_wstr::WStr label);
// Exact in both kinds of movie.
std::optional<std::uint16_t> scene_label_to_number(const DisplayObject& clip, pennon_wstr::WStr scene);
bool frame_exists_within_scene(const DisplayObject& clip, pennon_wstr::WStr label, pennon_wstr::WStr scene);
std::vector<Scene> scenes(const DisplayObject& clip);
// Labels on frames from <= f < to, by frame.
std::vector<std::pair<WString, std::uint16_t>> labels_in_range(const DisplayObject& clip, std::uint16_t from,
                                                               std::uint16_t to);

}  // namespace pennon_timeline
