#pragma once
// What the player's render entry asks of the display rendering. The core does
// not depend on the display list's libraries: the host (or a test) gives the
// player an implementation with Player::set_stage_renderer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/backend.hpp"

namespace pennon_core {

struct UpdateContext;

// One picture as the render entry builds it.
struct StagePicture {
    pennon_render::CommandList commands;
    std::vector<pennon_render::BitmapCacheEntry> cache_draws;
    std::uint32_t render_number = 0;
    std::uint32_t time_ms = 0;
    bool new_second = false;
    bool use_bitmap_cache = true;
    // Smooth Motion: how far the picture lies between the last frame (0) and
    // the next (1); none for a frame's own picture.
    std::optional<float> between;
    // Caches turning between frames are drawn again at their turn.
    bool turning_redrawn = false;
    // Set by the drawing: something moved between frames.
    bool moving = false;
};

class StageRenderer {
public:
    virtual ~StageRenderer() = default;
    // Draws the display list from the stage down into the picture's commands.
    virtual void draw_stage(UpdateContext& ctx, StagePicture& picture) = 0;
    // The stage's background colour; none when it has none.
    virtual std::optional<swf::Color> background(UpdateContext& ctx) = 0;
    // The release pass: render data not drawn since the last pass is let go;
    // the number of meshes and textures let go.
    virtual std::size_t release_unused_render_data(UpdateContext& ctx) = 0;

    // Upkeep around a picture. After drawing: caches of objects that left the
    // display list go (sparing those drawn in this picture), and decoded
    // pixels and textures of bitmaps not drawn lately are let go under memory
    // pressure.
    virtual void after_draw(UpdateContext& ctx, std::uint32_t render_number) {}
    // The picture was submitted: its shared caches are checked against the
    // objects' own drawings when that is asked for.
    virtual void picture_submitted(UpdateContext& ctx) {}
    // The renderer didn't show the last picture: every cache is drawn again.
    virtual void picture_dropped(UpdateContext& ctx) {}
    // The stage quality changed: every cache is drawn again at the new quality.
    virtual void quality_changed(UpdateContext& ctx) {}
    // The frame run's look at removed objects: with no picture since the last
    // frame, their caches go without waiting for a render.
    virtual void frame_started(UpdateContext& ctx, bool drawn_since_frame, bool no_picture_before) {}
};

}  // namespace pennon_core
