#pragma once
// What the player's render entry asks of the display rendering. The core does
// not depend on the display list's libraries: the host (or a test) gives the
// player an implementation with Player::set_stage_renderer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/backend.hpp"

namespace pennon_display {
class DisplayObject;
}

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
    // A room join is under way (Player::joining), and the pictures handed
    // over before this one.
    bool joining = false;
    std::uint64_t renders = 0;
    // The player in the registry of players, whose figure frame textures grow.
    std::optional<std::uint64_t> player_number;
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
    // display list are kept through a room join or parked (sparing those
    // drawn in this picture), and decoded pixels and textures of bitmaps not
    // drawn lately are let go under memory pressure.
    virtual void after_draw(UpdateContext& ctx, const StagePicture& picture) {}
    // This picture, handed over, starts a room join; `let_go`: the renderer's
    // answer to note_scene_change (caches the picture didn't draw may go).
    virtual void room_join_started(UpdateContext& ctx, bool let_go) {}
    // The picture was submitted: the room join's state moves on with the
    // loads the renderer was told of, and shared caches are checked against
    // the objects' own drawings when that is asked for.
    virtual void picture_submitted(UpdateContext& ctx, std::uint32_t loads) {}
    // 0 while no room join is under way; 1, or 2 when the join started by
    // letting go of every cache its first picture didn't draw.
    virtual std::uint8_t room_join_phase() const { return 0; }
    // The renderer didn't show the last picture: every cache is drawn again.
    virtual void picture_dropped(UpdateContext& ctx) {}
    // The stage quality changed: every cache is drawn again at the new quality.
    virtual void quality_changed(UpdateContext& ctx) {}
    // The frame run's look at removed objects: with no picture since the last
    // frame, their caches go without waiting for a render.
    // `joining` and `renders` as in StagePicture.
    virtual void frame_started(UpdateContext& ctx, bool drawn_since_frame, bool no_picture_before, bool joining,
                               std::uint64_t renders) {}
    // Whether a container's timeline-placed children snap between frames, as
    // the drawing reads it; a clip held before a goto keeps the answer.
    virtual bool timeline_jumps(const pennon_display::DisplayObject& container) const { return false; }
};

}  // namespace pennon_core
