#pragma once
// Pictures to compare drawn glyphs by: a cairo image surface (ARGB32, opaque)
// as RGBA bytes, and the ink box of a band of a picture.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pennon_render_display::testing {

inline std::vector<std::uint8_t> cairo_rgba(cairo_surface_t* surface, int width, int height) {
    cairo_surface_flush(surface);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(width) * height * 4);
    const auto* d = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(d + y * stride)[x];
            out.insert(out.end(), {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), 255});
        }
    return out;
}

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// The ink of a band of rows and columns of an RGBA picture: pixels darker than a quarter.
inline Box ink(const std::vector<std::uint8_t>& rgba, int width, int height, int left, int right, int top, int bottom) {
    Box b;
    for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(width, right); ++x)
            if (rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 1] < 192) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

}  // namespace pennon_render_display::testing
