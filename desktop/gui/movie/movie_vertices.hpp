#pragma once
// The six vertices of the movie triangles (main 0-2, beside 3-5): each one
// triangle covering the movie's column below the top band, its third corner
// outside the viewport, so the picture has no edge inside it.
#include <array>
#include <cstdint>

namespace pennon_gui {

// Shares of the texture that hold the picture (u, v), each in (0, 1].
struct UvShare {
    float u = 1.0f, v = 1.0f;
    bool operator==(const UvShare&) const = default;
};

inline constexpr std::size_t kMovieVertexFloats = 6;  // position, texture coordinate, uv_share
inline constexpr std::size_t kMovieVertexBytes = 144;
using MovieVertices = std::array<float, 6 * kMovieVertexFloats>;

// Clip-space y of the movie's top edge: 1 without a band or a height, else
// 1 - 2 P / H with P the band in physical pixels (rounded, halves away from 0).
float movie_top_edge(std::uint32_t top_band, std::uint32_t surface_height, double scale_factor);

MovieVertices movie_vertices(std::uint32_t top_band, std::uint32_t surface_height, double scale_factor, UvShare main,
                             UvShare beside);

}  // namespace pennon_gui
