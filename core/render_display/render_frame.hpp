#pragma once
// The stage drawn into a fresh command list under its view matrix, and the
// player's stage renderer that does so for each picture.
#include <cstdint>
#include <memory>
#include <optional>

#include "core/render_display/render_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/seams/stage_renderer.hpp"
#include "swf/value_types.hpp"

namespace pennon_library {
class Library;
}
namespace pennon_display {
class DisplayObject;
}

namespace pennon_render_display {

// The render's numbers and services, as the player's render entry gives them.
struct FrameInput {
    std::uint32_t clock_ms = 0;
    std::uint32_t render_number = 0;
    bool second_started = false;
    pennon_render::BitmapSource* bitmaps = nullptr;
    RenderData* render_data = nullptr;
    // The player's library, for the fonts of text; none draws no text.
    pennon_library::Library* library = nullptr;
    // The stage's view bounds (stage twips): leaves are culled against the
    // frame's cull view; none draws everything.
    std::optional<swf::Rectangle<swf::Twips>> view_bounds;
    // The cache bookkeeping kept across frames; none draws cached objects directly.
    CacheFrame* cache_frame = nullptr;
    // Where the frame's cache drawings go (build_frame); none drops them.
    std::vector<pennon_render::BitmapCacheEntry>* cache_draws = nullptr;
    bool use_bitmap_cache = true;
    // Smooth Motion's state of this picture (mode 2: a frame's own picture).
    Interpolation interpolation;
    // An explicit clip of the drawing (device twips); none in the player's pictures.
    std::optional<swf::Rectangle<swf::Twips>> clip_rect;
    // Movie space to device twips: the stage's view matrix, where its scale
    // mode and alignment put the movie in the viewport.
    pennon_render::Matrix view_matrix;
    // Stage3D pictures drawn below the display list, first lowest.
    std::vector<pennon_core::Stage3DLayer> stage3d_layers;
};

// The command list of one frame of `stage`.
pennon_render::CommandList build_frame(const pennon_display::DisplayObject& stage,
                                       pennon_render::RenderBackend& renderer, const FrameInput& input = {});
// Builds the frame and submits it over `background`.
void render_frame(const pennon_display::DisplayObject& stage, pennon_render::RenderBackend& renderer,
                  swf::Color background, const FrameInput& input = {});

// `o` is drawn as part of the stage: no ancestor left its parent's render list.
bool is_in_stage_render_list(const pennon_display::DisplayObject& o);

// What the player draws its stage with (Player::set_stage_renderer).
std::unique_ptr<pennon_core::StageRenderer> make_stage_renderer();

}  // namespace pennon_render_display
