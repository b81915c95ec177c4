#pragma once
// Aligns two recorded entry lists like a text diff and collects the rectangles
// whose pixels may differ, descending into blends and masks that line up.
#include <cstddef>
#include <span>
#include <vector>

#include "render/damage/drawn_frame.hpp"

namespace pennon_render::damage {

inline constexpr std::size_t DIFF_BUDGET = 256;
inline constexpr std::size_t MAX_COMPARED_COMMANDS = 20000;

struct Diff {
    std::vector<Rect> damage;
    // Edits left for the whole comparison, at every depth together.
    std::size_t budget = DIFF_BUDGET;

    // Appends the changed regions of the two lists, clipped; true means give up.
    bool lists(std::span<const Entry> old_entries, std::span<const Entry> new_entries, const Rect& clip);
};

}  // namespace pennon_render::damage
