// The render entry of a frame, and the player's stage renderer.
#include "core/render_display/render_frame.hpp"

#include <cmath>
#include <unordered_set>
#include <utility>

#include "base/log.hpp"
#include "base/switches.hpp"
#include "core/backend/ui.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/held_clips.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/library/glyph_release.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/bounds_memo.hpp"
#include "core/render_display/cache_admission.hpp"
#include "core/render_display/cache_sharing.hpp"
#include "core/render_display/glyph_draw.hpp"
#include "core/render_display/interpolation.hpp"
#include "core/render_display/mask_scroll.hpp"
#include "core/render_display/render_data.hpp"
#include "core/render_display/render_kinds.hpp"
#include "core/render_display/render_object.hpp"
#include "core/render_display/render_upkeep.hpp"
#include "core/render_display/room_join.hpp"
#include "core/seams/stage_renderer.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {

namespace {

// A Stage3D picture at its stage position: pixels to twips (cut toward zero,
// saturating), then through the view to the nearest whole twip.
void draw_stage3d_layer(RenderContext& ctx, const pennon_render::Transform& view, const pennon_core::Stage3DLayer& l) {
    // Worked number: 10.26 pixels are 205.2 twips, so 205 goes into the view.
    const auto twips = [](double px) { return swf::Twips::from_pixels(px).get(); };
    const auto at = view.matrix * swf::Point<swf::Twips>{swf::Twips{twips(l.x)}, swf::Twips{twips(l.y)}};
    // The copy keeps the rest of the view and replaces only the translation. The point has already
    // been through the whole matrix, so adding the view's own offset again would count it twice:
    // with scale 2, an offset of 100 twips and a layer at 10 pixels (200 twips), tx becomes 500.
    pennon_render::Transform t = view;
    t.matrix.tx = at.x;
    t.matrix.ty = at.y;
    ctx.commands.render_stage3d(l.bitmap, t);
}

// Shared by the player's draw_stage and by build_frame. It copies the input into the context,
// makes the view the base of the transform stack, and draws the Stage3D pictures before the stage
// so that the display list lies over them. The caller sets up the library and font atlas
// beforehand, and afterwards calls finish_text_drawing and takes the commands and cache draws out
// of the context.
void draw_stage_into(const pennon_display::DisplayObject& stage, RenderContext& ctx, const FrameInput& input) {
    // A null bitmaps pointer leaves what the context already has, unlike the fields below, which
    // are overwritten even with null.
    if (input.bitmaps) ctx.bitmaps = input.bitmaps;
    ctx.render_data = input.render_data;
    ctx.clock_ms = input.clock_ms;
    ctx.render_number = input.render_number;
    ctx.second_started = input.second_started;
    ctx.use_bitmap_cache = input.use_bitmap_cache;
    ctx.interpolation = input.interpolation;
    ctx.clip_rect = input.clip_rect;
    ctx.cache_frame = input.cache_frame;
    // The cache frame belongs to the caller and can outlive this context, so its number must move
    // on with each picture. A caller that passes render number 0 gets the previous number plus
    // one: after frame 7 comes 8. The stroke pixel count starts again at zero for each picture.
    if (input.cache_frame) {
        // The render number, which the release passes compare slots' frames with.
        input.cache_frame->frame = input.render_number != 0 ? input.render_number : input.cache_frame->frame + 1;
        input.cache_frame->stroke_redraw_pixels = 0;
        cache_admission::frame_start();
    }
    pennon_render::Transform view;
    view.matrix = input.view_matrix;
    // The root may be another kind of object, and only a Stage has the record that holds the
    // capture serial.
    if (stage.kind() == pennon_display::Kind::Stage) {
        ctx.picture_serial = stage.as<pennon_display::StageRecord>()->capture_serial;
    }
    ctx.view_scale_x = view.matrix.a;
    ctx.view_scale_y = view.matrix.d;
    // Without view bounds the context's stage, view bounds and cull rectangle are left as they
    // were.
    if (input.view_bounds) {
        ctx.stage = stage;
        ctx.stage_view = input.view_matrix;
        ctx.view_bounds = *input.view_bounds;
        ctx.cull_rect = cull_view(stage, input.view_matrix, *input.view_bounds);
    }
    ctx.transform_stack.push(view);
    for (const auto& layer : input.stage3d_layers) draw_stage3d_layer(ctx, view, layer);
    // The memo lives on this function's stack while the context lives on in the caller, so the
    // earlier pointer must be put back before returning.
    BoundsMemo memo;
    BoundsMemo* const outer_memo = std::exchange(ctx.bounds_memo, &memo);
    render_base(stage, ctx, kChildOptions);
    ctx.bounds_memo = outer_memo;
    ctx.transform_stack.pop();
}

// Keeps what must last from one picture to the next, and its methods meet through that state:
// draw_stage stamps cache_frame_ with the picture's number, which room_join_release later reads,
// and picture_submitted stores the join phase there, which release_idle and join_keeps read.
class DisplayStageRenderer final : public pennon_core::StageRenderer {
public:
    bool timeline_jumps(const pennon_display::DisplayObject& container) const override {
        return interpolation::timeline_jumps(container);
    }
    void draw_stage(pennon_core::UpdateContext& uc, pennon_core::StagePicture& picture) override {
        auto stage = pennon_display::stage_of(uc);
        if (!stage) return;
        pennon_display::answer_update_after_event(uc);
        RenderContext ctx(uc.renderer);
        // The picture's command list is borrowed: commands already in it stay in front, new ones
        // follow, and the list is moved back at the end. With no stage the function has returned
        // by now and the picture is untouched.
        ctx.commands = std::move(picture.commands);
        FrameInput input;
        input.clock_ms = picture.time_ms;
        input.render_number = picture.render_number;
        input.second_started = picture.new_second;
        input.render_data = &data_;
        input.view_matrix = uc.root.stage_settings.view_matrix;
        // Bounds not built yet (no viewport) cull nothing.
        if (const auto& vb = uc.root.stage_settings.view_bounds; vb != pennon_core::kInvalidTwipsRect)
            input.view_bounds = vb;
        input.use_bitmap_cache = picture.use_bitmap_cache;
        // The mode starts at 0 here, and the context's copy is what the draw works with. After the
        // draw, a mode of 1 there is reported as picture.moving.
        if (picture.between) {
            input.interpolation.mode = 0;
            input.interpolation.fraction = *picture.between;
            input.interpolation.keeps_strict = picture.turning_redrawn;
        }
        cache_frame_.slots = &upkeep_.caches();
        cache_frame_.sharing = &sharing_;
        cache_frame_.player_number = picture.player_number;
        upkeep_.before_draw(uc.renderer, picture.renders);
        const auto& switches = uc.root.cache_sharing;
        // Sharing needs both the switch and a renderer that can do it. It is decided again for
        // each picture, so a changed switch takes effect with the next one.
        sharing_.frame_start(picture.render_number, switches.share && uc.renderer.shares_caches());
        sharing_.verify = switches.verify.value_or(false);
        input.cache_frame = &cache_frame_;
        // The context points at this local library and its font atlas, so the library has to stay
        // in scope until text drawing is finished.
        pennon_library::Library library(uc);
        ctx.library = &library;
        ctx.font_atlas = &library.font_atlas();
        ctx.ui = &uc.ui;
        ctx.mc = &uc.mc;
        upkeep_.tracking().render_frame = picture.render_number;
        // Runs before draw_stage_into, while cache_frame_ still has the previous picture's number,
        // hence the number is passed in.
        release_idle(uc.renderer, picture.render_number);
        ctx.bitmap_tracking = &upkeep_.tracking();
        // The hold blocker: a goto run while drawing holds nothing.
        auto record = pennon_display::stage_record(uc);
        // The old value is saved and put back instead of clearing the flag, so a draw inside
        // another one leaves the outer draw still marked as rendering.
        const bool was_rendering = record && record->in_render;
        if (record) record.write(uc.mc).in_render = true;
        input.stage3d_layers = uc.avm2.stage3d_layers(uc);
        draw_stage_into(*stage, ctx, input);
        if (record) record.write(uc.mc).in_render = was_rendering;
        picture.moving = ctx.interpolation.mode == 1;
        // Works on the context, so it has to come before the commands and cache draws are moved
        // out.
        finish_text_drawing(ctx);
        picture.commands = std::move(ctx.commands);
        for (auto& e : ctx.cache_draws) picture.cache_draws.push_back(std::move(e));
    }
    std::optional<swf::Color> background(pennon_core::UpdateContext& uc) override {
        auto stage = pennon_display::stage_of(uc);
        if (!stage || stage->kind() != pennon_display::Kind::Stage) return std::nullopt;
        return stage->as<pennon_display::StageRecord>()->background_color;
    }
    // The result adds the meshes, the device glyphs and what the periodic release returns. Fitted
    // glyphs are released too but not counted.
    std::size_t release_unused_render_data(pennon_core::UpdateContext& uc) override {
        const std::size_t meshes = data_.release_unused();
        pennon_library::Library library(uc);
        const std::size_t glyphs = pennon_library::release_unused_device_glyphs(library, uc.ui.font_glyph_release());
        pennon_library::release_unused_fitted_glyphs(library);
        return meshes + glyphs + upkeep_.periodic_release(join_keeps(uc.renderer));
    }
    void after_draw(pennon_core::UpdateContext& uc, const pennon_core::StagePicture& picture) override {
        upkeep_.after_draw(uc, picture.render_number, picture.joining, picture.renders);
        sharing_.sweep();
    }
    // The release comes first because its result is the kind the join starts with: 1 when every
    // undrawn cache was let go, otherwise 0, even if some caches of objects that left the stage
    // were released.
    void room_join_started(pennon_core::UpdateContext& uc, bool let_go) override {
        const std::uint8_t kind = room_join_release(uc, let_go) ? 1 : 0;
        cache_admission::state().join_started();
        join_.start(pennon_platform::now(), kind);
    }
    // The only place where the join's phase reaches cache_frame_. A join that has just started
    // therefore affects cache keeping only after the next hand-over, while room_join_phase reads
    // the join directly and can be ahead.
    void picture_submitted(pennon_core::UpdateContext& uc, std::uint32_t loads) override {
        join_.after_hand_over(pennon_platform::now(), loads);
        cache_frame_.room_join = join_.phase();
        sharing_.compare_verify_pairs(uc.renderer);
    }
    // Cache redraws travel with the picture, so after a drop the caches below the stage can't be
    // taken as filled. Invalidating them has them drawn again.
    void picture_dropped(pennon_core::UpdateContext& uc) override {
        sharing_.dropped_frame();
        if (auto stage = pennon_display::stage_of(uc)) pennon_display::invalidate_bitmap_caches(*stage);
    }
    // Existing caches hold pixels drawn at the old quality.
    void quality_changed(pennon_core::UpdateContext& uc) override {
        if (auto stage = pennon_display::stage_of(uc)) pennon_display::invalidate_bitmap_caches(*stage);
    }
    std::uint8_t room_join_phase() const override { return join_.phase(); }
    void frame_started(pennon_core::UpdateContext& uc, bool drawn_since_frame, bool no_picture_before, bool joining,
                       std::uint64_t renders) override {
        upkeep_.frame_started(uc, drawn_since_frame, no_picture_before, joining, renders);
    }

private:
    // During a room join a cache whose texture the renderer keeps stays.
    LibraryCaches::Keep join_keeps(pennon_render::RenderBackend& renderer) const {
        // The join state is copied when the predicate is made, but the renderer is held by
        // reference, so the predicate must not outlive it. Outside a join it answers false without
        // asking the renderer.
        const bool join = cache_frame_.room_join != 0;
        return [join, &renderer](const pennon_render::BitmapHandle& t, const pennon_display::CacheSlot&) {
            return join && renderer.keeps_cache_texture(t);
        };
    }

    // A room join starts with the picture just handed over: when the renderer
    // says memory in use is high, every cache this picture didn't draw goes
    // (true); when memory is only tight, those of objects that left the stage
    // whose textures the renderer doesn't keep.
    bool room_join_release(pennon_core::UpdateContext& uc, bool let_go) {
        const std::uint32_t drawn = cache_frame_.frame;
        if (let_go) {
            // No keep test is passed here, so textures the renderer would keep are not spared. The
            // log divides by 1024 twice: 3145728 bytes show as 3 MB.
            const std::uint64_t bytes = upkeep_.caches().release_idle_caches(drawn);
            PENNON_INFO("pennon_core::player",
                        "Memory: a room join starts, let go of {} MB of bitmap caches this frame didn't draw (KX-152)",
                        static_cast<double>(bytes) / (1024.0 * 1024.0));
            return true;
        }
        if (!uc.renderer.memory_is_tight()) return false;
        // Holds plain pointers to slots, so it is gathered afresh for each release and dropped on
        // return.
        std::unordered_set<const pennon_display::CacheSlot*> on_stage;
        if (auto stage = pennon_display::stage_of(uc)) on_stage = pennon_display::cache_slots_below(*stage);
        sharing_.sweep();
        const auto released = upkeep_.caches().release_left_caches(
            drawn, on_stage, [&](const pennon_render::BitmapHandle& t, const pennon_display::CacheSlot&) {
                return uc.renderer.keeps_cache_texture(t);
            });
        if (released.textures != 0)
            PENNON_INFO("pennon_core::player",
                        "Memory: a room join starts, let go of {} MB of bitmap caches of {} objects that left the "
                        "stage; drawn again if they come back",
                        static_cast<double>(released.bytes) / (1024.0 * 1024.0), released.textures);
        return false;
    }

    // Caches the renderer's idle age says were not drawn lately give their
    // textures back before the picture is drawn.
    void release_idle(pennon_render::RenderBackend& renderer, std::uint32_t render_number) {
        // Nothing is released here when the renderer is short of memory, gives no idle age, or
        // when idle_since finds no frame to measure from.
        if (renderer.is_short_of_memory()) return;
        const auto age = renderer.idle_cache_age();
        if (!age) return;
        const auto now = pennon_platform::now();
        // Turns the renderer's age into a frame number, which is what the caches' last draws are
        // compared with.
        const auto since = idle_.idle_since(now, render_number, *age);
        if (!since) return;
        // During a room join a cache whose texture the renderer keeps stays.
        const bool join = cache_frame_.room_join != 0;
        const std::uint64_t bytes = upkeep_.caches().release_idle_caches_keeping(
            *since, [&](const pennon_render::BitmapHandle& t, const pennon_display::CacheSlot&) {
                return join && renderer.keeps_cache_texture(t);
            });
        idle_.note_released(bytes, *age, now);
    }

    RenderData data_;
    IdleCaches idle_;
    RoomJoin join_;
    SharedCaches sharing_;
    RenderUpkeep upkeep_;
    // Its slots and sharing pointers lead to the sibling members above and are set again by each
    // draw_stage, while frame and room_join carry over between pictures.
    CacheFrame cache_frame_;
};

}  // namespace

// Draws without a player. The library may be null, in which case no font atlas is set, and with a
// null cache_draws the recorded cache redraws are discarded with the context.
pennon_render::CommandList build_frame(const pennon_display::DisplayObject& stage,
                                       pennon_render::RenderBackend& renderer, const FrameInput& input) {
    RenderContext ctx(renderer);
    ctx.library = input.library;
    if (input.library) ctx.font_atlas = &input.library->font_atlas();
    draw_stage_into(stage, ctx, input);
    finish_text_drawing(ctx);
    if (input.cache_draws)
        for (auto& e : ctx.cache_draws) input.cache_draws->push_back(std::move(e));
    // The move has to be written out: commands is a member of a local, which a plain return would
    // copy.
    return std::move(ctx.commands);
}

void render_frame(const pennon_display::DisplayObject& stage, pennon_render::RenderBackend& renderer,
                  swf::Color background, const FrameInput& input) {
    std::vector<pennon_render::BitmapCacheEntry> caches;
    // The copy lets cache_draws be redirected while the caller's input stays const. A vector the
    // caller set there receives nothing, since the redraws go to the renderer together with the
    // commands that use them.
    FrameInput with_caches = input;
    with_caches.cache_draws = &caches;
    auto commands = build_frame(stage, renderer, with_caches);
    renderer.submit_frame(background, std::move(commands), std::move(caches));
}

std::unique_ptr<pennon_core::StageRenderer> make_stage_renderer() { return std::make_unique<DisplayStageRenderer>(); }

}  // namespace pennon_render_display
