/*
 * Computes the clip-space triangles that place the main and beside pictures below the top band.
 */
#include "desktop/gui/movie/movie_vertices.hpp"

#include <cmath>

namespace pennon_gui {

float movie_top_edge(std::uint32_t top_band, std::uint32_t surface_height, double scale_factor) {
    if (top_band == 0 || surface_height == 0) return 1.0f;
    // For a band of 24 at scale 1.5 on a surface 720 high, this is 36 pixels and the edge is 1 -
    // 72 / 720 = 0.9.
    const double physical = std::round(static_cast<double>(top_band) * scale_factor);
    return static_cast<float>(1.0 - 2.0 * physical / static_cast<double>(surface_height));
}

MovieVertices movie_vertices(std::uint32_t top_band, std::uint32_t surface_height, double scale_factor, UvShare main,
                             UvShare beside) {
    const float edge = movie_top_edge(top_band, surface_height, scale_factor);
    MovieVertices out{};
    auto triangle = [&](std::size_t first, UvShare s) {
        // The long side's midpoint is always (1, -1), the viewport's bottom right corner, where
        // the doubled coordinates interpolate to exactly (s.u, s.v). With edge 0.9 the third
        // corner is at y = -2.9.
        const float rows[3][4] = {
            {-1.0f, edge, 0.0f, 0.0f},
            {3.0f, edge, 2.0f * s.u, 0.0f},
            {-1.0f, -2.0f - edge, 0.0f, 2.0f * s.v},
        };
        for (std::size_t i = 0; i < 3; ++i) {
            float* v = out.data() + (first + i) * kMovieVertexFloats;
            v[0] = rows[i][0];
            v[1] = rows[i][1];
            v[2] = rows[i][2];
            v[3] = rows[i][3];
            v[4] = s.u;
            v[5] = s.v;
        }
    };
    triangle(0, main);
    triangle(3, beside);
    return out;
}

}  // namespace pennon_gui
