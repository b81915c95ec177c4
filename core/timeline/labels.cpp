/*
 * Answers label and scene queries from the timeline data a clip shares. Single names go through
 * lookup tables, while the lists are copied out and sorted by frame, so the shared data is left as
 * it was. The clip data is dereferenced unchecked, so callers must pass a clip that has it.
 */
#include "core/timeline/labels.hpp"

#include <algorithm>

namespace pennon_timeline {

std::optional<std::uint16_t> frame_label_to_number(const DisplayObject& clip, pennon_wstr::WStr label) {
    const auto& shared = *clip_data(clip)->shared;
    auto key = is_as3(clip) ? WString::from_wstr(label) : pennon_wstr::ops::str_to_ascii_lowercase(label);
    auto it = shared.labels_by_name.find(key);
    if (it == shared.labels_by_name.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint16_t> scene_label_to_number(const DisplayObject& clip, pennon_wstr::WStr scene) {
    const auto& shared = *clip_data(clip)->shared;
    auto it = shared.scenes_by_name.find(WString::from_wstr(scene));
    if (it == shared.scenes_by_name.end()) return std::nullopt;
    return it->second.start;
}

bool frame_exists_within_scene(const DisplayObject& clip, pennon_wstr::WStr label, pennon_wstr::WStr scene) {
    auto start = scene_label_to_number(clip, scene);
    auto frame = frame_label_to_number(clip, label);
    // An unknown name on either side, or a label ahead of the scene's start, ends it here.
    if (!start || !frame || *frame < *start) return false;
    const auto& shared = *clip_data(clip)->shared;
    // The end is exclusive and held in 32 bits, so 65535 frames give 65536 and not a wrapped 0.
    // With scenes at 1 and 10 in 20 frames, the first ends at 10 and the second at 21.
    std::uint32_t end = static_cast<std::uint32_t>(shared.total_frames) + 1;
    for (const auto& s : shared.scenes)
        if (s.start > *start) end = std::min<std::uint32_t>(end, s.start);
    return *frame < end;
}

std::vector<Scene> scenes(const DisplayObject& clip) {
    auto out = clip_data(clip)->shared->scenes;
    std::sort(out.begin(), out.end(), [](const Scene& a, const Scene& b) { return a.start < b.start; });
    return out;
}

std::vector<std::pair<WString, std::uint16_t>> labels_in_range(const DisplayObject& clip, std::uint16_t from,
                                                               std::uint16_t to) {
    std::vector<std::pair<WString, std::uint16_t>> out;
    for (const auto& [frame, label] : clip_data(clip)->shared->frame_labels)
        if (frame >= from && frame < to) out.emplace_back(label, frame);
    // Labels on the same frame come out in no fixed order, as std::sort is not stable.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

}  // namespace pennon_timeline
