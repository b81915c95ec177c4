#pragma once
// The size of an object's snapshot: its own bounds at the wanted scale,
// shrunk to fit the largest side allowed.
#include <cstdint>
#include <optional>

#include "core/display/display_object.hpp"

namespace pennon_debug_ui {

struct PreviewSize {
    std::uint32_t width = 0, height = 0;
    double scale = 0.0;
    friend bool operator==(const PreviewSize&, const PreviewSize&) = default;
};

// None when the object has no bounds or a side of zero pixels. `max_size` is at least 1.
std::optional<PreviewSize> size_and_scale_for(const pennon_display::DisplayObject& object, float scale,
                                              std::uint32_t max_size);
// The same over bounds in twips.
std::optional<PreviewSize> size_and_scale_for_bounds(const swf::Rectangle<swf::Twips>& bounds, float scale,
                                                     std::uint32_t max_size);

}  // namespace pennon_debug_ui
