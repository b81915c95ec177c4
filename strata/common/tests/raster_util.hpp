#pragma once
// Test support: dense coverage from strips, and exact winding-weighted area of
// paths per pixel computed by polygon clipping (independent of the rasterizer).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/geometry.hpp"
#include "strata/common/simd/level.hpp"
#include "strata/common/strip.hpp"

namespace strata_common::test {

struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    std::uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

// Expands a strip list (one path, ending with its sentinel) into per-pixel
// coverage over a w x h target: strip bytes where strips are, 255 in filled
// gaps between two strips of a row, 0 elsewhere.
Image dense(std::span<const Strip> strips, std::span<const std::uint8_t> alphas, int w, int h);

using Polygon = std::vector<curve::Point>;

// Integral of the winding number over every pixel (the path's subpaths are
// closed polygons in device pixels).
std::vector<double> winding_area(const std::vector<Polygon>& polys, int w, int h);

// The byte the rasterizer should produce for an integrated winding v.
std::uint8_t expected_byte(double v, FillRule rule);

// Fills a path (elements in device pixels) through flatten, tiles, sort and
// strip rendering into a fresh storage.
struct Rendered {
    StripStorage storage;
    Image image;
};
Rendered fill_path(simd::Level level, std::span<const curve::PathEl> path, int w, int h, FillRule rule,
                   const curve::Affine& t = curve::Affine::identity(),
                   std::optional<std::uint8_t> threshold = std::nullopt);

// Polygons (straight edges only) from a path of move/line/close elements.
std::vector<Polygon> polygons_of(std::span<const curve::PathEl> path);

}  // namespace strata_common::test
