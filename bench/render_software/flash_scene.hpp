#pragma once
// The Flash-like 1080p scene of the software renderer benchmarks (1,500 shapes
// of solid, gradient and bitmap paint, 40 clip masks, 10 blend groups, 200
// glyph-sized shapes and 100 thin strokes; the scene bench/strata_scene makes,
// same seed): its shapes made once as software shapes, command lists of it
// with chosen fills moved or recoloured, and cairo drawing the same scene.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/software/path/shape_data.hpp"

namespace flash_scene {

inline constexpr int kWidth = 1920, kHeight = 1080;

// A fill of the scene in drawing order (clip shapes not counted).
struct FillInfo {
    double left, top, right, bottom;  // pixels, as drawn untransformed
    bool in_group = false;            // inside a blend group
    bool in_clip = false;
    bool stroke = false;  // one of the thin strokes across the stage
};

// The scene's shapes, made once: handles stay the same from frame to frame.
struct Shapes {
    std::vector<std::shared_ptr<pennon_render_software::ShapeData>> all;  // one per scene op that draws
    std::vector<FillInfo> fills;
};

// The 64 x 64 texture the bitmap fills repeat, straight RGBA.
pennon_render::Bitmap texture();

// The scene's shapes painting `bitmap` where a fill is a bitmap fill.
Shapes make_shapes(const pennon_render::BitmapHandle& bitmap);

// The scene as a command list; `transform_of(fill)` places fill number `fill`
// (empty: every fill untransformed).
pennon_render::CommandList commands(const Shapes& shapes,
                                    const std::function<pennon_render::Transform(std::size_t)>& transform_of = {});

// cairo's copy of the texture (premultiplied ARGB32); the caller destroys it.
cairo_surface_t* cairo_texture();

// Draws the scene with cairo over whatever `cr` targets, cleared first.
void cairo_draw(cairo_t* cr, cairo_surface_t* texture);

// The benchmark loop of whole cairo frames into one image surface.
void cairo_frames(benchmark::State& state);

}  // namespace flash_scene
