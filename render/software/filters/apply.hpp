#pragma once
// The one entry through which the CPU renderer applies a list of display
// filters to a drawn bitmap, in place.
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "render/filters.hpp"
#include "render/software/filters/support.hpp"

namespace pennon_render_software::filters {

struct AppliedFilters {
    std::vector<const char*> unsupported;  // one name per filter not run, in list order
    std::optional<DrawnBox> drawn;         // the drawn box after the last step
};

// The pixels of a displacement map's bitmap, copied out of it.
struct MapCopy {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
};
using MapReader = std::function<std::optional<MapCopy>(const pennon_render::BitmapHandle&)>;

AppliedFilters apply_drawn(const BitmapView& bitmap, std::span<const pennon_render::Filter> filters,
                           std::optional<DrawnBox> drawn, const MapReader& read_map = {});
AppliedFilters apply_drawn_at(const BitmapView& bitmap, std::span<const pennon_render::Filter> filters,
                              std::optional<DrawnBox> drawn, Level level, const MapReader& read_map = {});

}  // namespace pennon_render_software::filters
