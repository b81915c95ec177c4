/*
 * Packs layers into square pages and works out how much of a page needs drawing. Shelves take
 * slots from left to right and are stacked downwards from next_row, so slots never overlap and are
 * not freed one by one. The widest shelf and the page's used height are the kind of extents
 * atlas_part rounds up.
 */
#include "render/gpu/frame/atlas.hpp"

#include <algorithm>

namespace pennon_render_gpu {

std::optional<PixelRect> LayerAtlas::place(std::uint32_t w, std::uint32_t h) {
    for (Shelf& shelf : shelves) {
        if (shelf.height != h || shelf.used + w > size) continue;
        const PixelRect slot{shelf.used, shelf.y, shelf.used + w, shelf.y + h};
        shelf.used += w;
        return slot;
    }
    if (w > size || next_row + h > size) return std::nullopt;
    shelves.push_back({next_row, h, w});
    const PixelRect slot{0, next_row, w, next_row + h};
    next_row += h;
    return slot;
}

std::uint32_t LayerAtlas::used_width() const {
    std::uint32_t u = 0;
    for (const Shelf& s : shelves) u = std::max(u, s.used);
    return u;
}

std::uint32_t atlas_page_size(bool first_page, std::uint32_t max_texture_side) {
    return first_page ? 512 : std::min<std::uint32_t>(2048, max_texture_side);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> atlas_part(std::uint32_t size, std::uint32_t used_width,
                                                                  std::uint32_t used_height) {
    const std::uint32_t step = std::max<std::uint32_t>(size / 8, 1);
    // Rounds up to a whole step without passing the page: at size 2048 the step is 256, so 300
    // becomes 512, while 0 stays 0 and yields no part.
    auto fit = [&](std::uint32_t used) { return std::min(size, (used + step - 1) / step * step); };
    const std::uint32_t w = fit(used_width), h = fit(used_height);
    if (w == 0 || h == 0) return std::nullopt;
    if (std::uint64_t{size} * size < 2 * std::uint64_t{w} * h) return std::nullopt;
    return std::pair{w, h};
}

}  // namespace pennon_render_gpu
