// The render entry: one picture of the stage, drawn into a fresh command list
// and handed to the renderer, or skipped when it would repeat the last one;
// then the release of render data not drawn lately.
#include <chrono>
#include <cmath>
#include <limits>

#include "base/panic.hpp"
#include "base/switches.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/debug/debug_windows.hpp"
#include "core/frame/room_joining.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_frame.hpp"
#include "core/player/player_render.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/player_seams.hpp"
#include "core/seams/stage_renderer.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/player_registry.hpp"
#include "platform/memory_footprint.hpp"
#include "render/backend.hpp"
#include "swf/value_types.hpp"

namespace pennon_core {

namespace {

constexpr double kReleaseEveryMs = 10'000.0;
constexpr swf::Color kWhite{255, 255, 255, 255};

std::optional<pennon_render::Duration> seconds_of(std::optional<double> ms) {
    if (!ms) return std::nullopt;
    const double s = *ms / 1000.0;
    if (!(s > 0.0)) return pennon_render::Duration::zero();
    const double ns = s * 1e9;
    if (ns >= static_cast<double>(std::numeric_limits<pennon_render::Duration::rep>::max()))
        return pennon_render::Duration::max();
    return pennon_render::Duration(static_cast<pennon_render::Duration::rep>(ns));
}

// A DrawRect of w x h pixels at (x, y) pixels. Both edges go to the nearest
// twip, so a bar that ends at the viewport's edge covers its last pixels
// whole however its start was rounded.
void bar(pennon_render::CommandList& commands, swf::Color color, double x, double y, double w, double h) {
    const auto twips = [](double px) {
        return static_cast<std::int32_t>(std::lround(px * swf::Twips::kTwipsPerPixel));
    };
    const std::int32_t x0 = twips(x), y0 = twips(y);
    pennon_render::Matrix m;
    m.a = static_cast<float>(swf::Twips{twips(x + w) - x0}.to_pixels());
    m.d = static_cast<float>(swf::Twips{twips(y + h) - y0}.to_pixels());
    m.tx = swf::Twips{x0};
    m.ty = swf::Twips{y0};
    commands.draw_rect(color, m);
}

}  // namespace

void draw_letterbox(pennon_render::CommandList& commands, const StageSettings& stage,
                    pennon_render::ViewportSize viewport) {
    if (!stage.is_letterboxed() || commands.maskers_in_progress() >= 2) return;
    const double vw = viewport.width, vh = viewport.height;
    const double sx = stage.view_matrix.a, sy = stage.view_matrix.d;
    const double tx = stage.view_matrix.tx.to_pixels(), ty = stage.view_matrix.ty.to_pixels();
    const double mw = stage.movie_width, mh = stage.movie_height;
    const swf::Color c = stage.letterbox_color;
    if (vh - sy * mh > vw - sx * mw) {
        if (ty > 0) bar(commands, c, 0, 0, vw, ty);
        const double b = vh - sy * mh - ty;
        if (b > 0) bar(commands, c, 0, vh - b, vw, b);
    } else {
        if (tx > 0) bar(commands, c, 0, 0, tx, vh);
        const double r = vw - sx * mw - tx;
        if (r > 0) bar(commands, c, vw - r, 0, r, vh);
    }
}

bool signature_allows_skip(const PictureSignature& last, const PictureSignature& now, bool has_cache_draws) {
    return last.valid() && !has_cache_draws && now.texture_changes != 0 &&
           now.texture_changes == last.texture_changes && now.clear == last.clear && now.width == last.width &&
           now.height == last.height && now.scale_factor == last.scale_factor && now.quality == last.quality;
}

std::uint32_t render_time_ms(std::optional<double> script_clock, pennon_platform::Instant start,
                             pennon_platform::Instant now) {
    if (script_clock) {
        const double v = *script_clock;
        if (!(v > 0.0)) return 0;
        constexpr double kTop = 18446744073709551615.0;
        const std::uint64_t whole = v >= kTop ? ~std::uint64_t{0} : static_cast<std::uint64_t>(v);
        return static_cast<std::uint32_t>(whole);
    }
    if (now < start) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

void Player::set_stage_renderer(std::unique_ptr<StageRenderer> renderer) {
    stage_renderer_ = std::move(renderer);
    seams_->stage_renderer = stage_renderer_.get();
}

std::uint64_t Player::renders() const noexcept { return render_->renders; }
std::uint64_t Player::skipped_frames() const noexcept { return render_->skipped_frames; }
const PlayerRenderState& Player::render_state() const noexcept { return *render_; }

std::uint32_t Player::loads_in_flight() const noexcept {
    return loads_in_flight_ ? loads_in_flight_->load(std::memory_order_relaxed) : 0;
}

bool Player::joining() {
    const SceneWatch& scene = frame_->pacer.scene;
    const JoinSignals signals{loads_in_flight(), scene.scene_changes, render_->seen_scene_changes, scene.scene_at,
                              scene.settled_at};
    return pennon_core::joining(signals, pennon_platform::now(), render_->join_since);
}

// A stage that a script invalidated: "render" to the scripts before the
// picture, then what an update does after an event.
void Player::broadcast_render() {
    bool requested = false;
    mutate_with_update_context([&](UpdateContext& ctx) {
        if (!ctx.display_list || !ctx.display_list->render_requested(ctx)) return;
        requested = true;
        if (ctx.avm2.is_set_up()) ctx.avm2.broadcast_frame_event(ctx, "render");
        ctx.display_list->answer_render_request(ctx);
        run_queued_actions(ctx);
    });
    if (!requested) return;
    update_drag();
    if (frame_->run.mouse_state_due) {
        frame_->run.mouse_state_due = false;
        bool handled = false;
        update_mouse_state(0, false, handled);
    }
    collect_garbage();
}

void Player::render_at(double ahead_ms) {
    PlayerRenderState& st = *render_;
    // Between frames only when a frame ran since the last picture.
    if (!between_fraction(frame_->smooth, frame_->loop, frame_rate_, ahead_ms) || frame_->run.needs_render)
        broadcast_render();
    const bool short_of_memory = renderer_->is_short_of_memory();
    StagePicture picture;
    swf::Color clear = kWhite;
    std::uint8_t quality = 0;
    picture.joining = joining();
    picture.renders = st.renders;
    if (registered_) picture.player_number = player_number_;
    // The walk into command lists is the first part of the drawing's working memory.
    if (pennon_memory::memory_ceiling::limit() != 0)
        pennon_memory::memory_ceiling::set_drawing_began(pennon_platform::process_footprint().value_or(0));

    mutate_with_update_context([&](UpdateContext& ctx) {
        // A new render number for everything that remembers when it was last drawn;
        // this player's frame textures start again from 0 (those of the picture
        // before still count); a transient-memory stretch that the renderer ends.
        ++st.render_number;
        if (registered_) pennon_memory::memory_transient::roll_transient(player_number_);
        pennon_memory::memory_transient::clear_drawn();
        pennon_memory::memory_transient::start_stretch();

        const auto now = pennon_platform::now();
        const auto& script_clock = frame_->loop.script_clock;
        picture.render_number = st.render_number;
        picture.time_ms = render_time_ms(script_clock, start_, now);
        const std::uint32_t second = picture.time_ms / 1000;
        picture.new_second = second != st.time_second && !short_of_memory;
        st.time_second = second;
        picture.use_bitmap_cache = pennon::switch_on("PENNON_BITMAP_CACHE");
        picture.between = between_fraction(frame_->smooth, frame_->loop, frame_rate_, ahead_ms);
        // The player's part of frames isn't measured yet: it counts as not fitting.
        if (picture.between)
            picture.turning_redrawn =
                frame_->smooth.between_room.note(false, renderer_->frames_leave_room(), short_of_memory);

        const StageSettings& stage = ctx.root.stage_settings;
        if (stage_renderer_) {
            stage_renderer_->draw_stage(ctx, picture);
            stage_renderer_->after_draw(ctx, picture);
        }
        // The outlines the debug windows ask for, over the stage.
        if (debug_windows_) {
            if (debug_ui_taken_) pennon::panic("debug UI already borrowed");
            debug_ui_taken_ = true;
            debug_windows_->draw_highlights(ctx, *debug_ui_, picture.commands);
            debug_ui_taken_ = false;
        }
        draw_letterbox(picture.commands, stage, renderer_->viewport_dimensions());

        if (stage.window_mode == 2 && !stage.is_fullscreen()) {
            clear = swf::Color{0, 0, 0, 0};
        } else if (stage_renderer_) {
            clear = stage_renderer_->background(ctx).value_or(kWhite);
        }
        quality = static_cast<std::uint8_t>(stage.quality);

        // Every ten seconds, render data not drawn since the last release goes.
        const bool due = script_clock ? *script_clock - st.periodic_release_clock >= kReleaseEveryMs
                                      : now - st.periodic_release_at.value_or(start_) >= std::chrono::seconds(10);
        if (due) {
            if (stage_renderer_) st.released += stage_renderer_->release_unused_render_data(ctx);
            st.periodic_release_number = st.render_number;
            st.periodic_release_at = now;
            st.periodic_release_clock = script_clock.value_or(0.0);
        }
    });

    const auto viewport = renderer_->viewport_dimensions();
    PictureSignature signature{viewport.width, viewport.height, viewport.scale_factor, renderer_->texture_changes(),
                               clear,          quality};
    const bool skip = pennon::switch_on("PENNON_FRAME_SKIP") &&
                      signature_allows_skip(st.last_picture, signature, !picture.cache_draws.empty()) &&
                      renderer_->draws_same_as_last(picture.commands);
    if (skip) {
        ++st.skipped_frames;
        renderer_->note_skipped_frame();
    } else {
        // Without a texture-change count the next picture can't be compared.
        if (signature.texture_changes == 0) signature.quality = PictureSignature::kInvalid;
        st.last_picture = signature;
        ++st.renders;
        renderer_->set_frame_rate(frame_rate_);
        renderer_->set_refresh_interval(seconds_of(frame_->loop.refresh_interval));
        renderer_->set_in_between_frame(picture.between.has_value() && !frame_->run.needs_render);
        const SceneWatch& scene = frame_->pacer.scene;
        const std::uint32_t loads =
            loads_told(loads_in_flight(), scene.scene_at, scene.settled_at, pennon_platform::now());
        renderer_->set_loads_in_flight(loads);
        // A scene change no render handled yet: this picture starts a room join.
        const bool join_starts = scene.scene_changes != st.seen_scene_changes;
        bool let_go = false;
        if (join_starts) {
            st.seen_scene_changes = scene.scene_changes;
            let_go = renderer_->note_scene_change();
        }
        renderer_->submit_frame(clear, std::move(picture.commands), std::move(picture.cache_draws));
        if (join_starts && stage_renderer_)
            mutate_with_update_context([&](UpdateContext& ctx) { stage_renderer_->room_join_started(ctx, let_go); });
        // A picture the renderer dropped is never the one to compare with, and
        // the caches it held are drawn again.
        const bool dropped = renderer_->take_dropped_frame();
        if (dropped) st.last_picture.quality = PictureSignature::kInvalid;
        if (stage_renderer_)
            mutate_with_update_context([&](UpdateContext& ctx) {
                stage_renderer_->picture_submitted(ctx, loads);
                if (dropped) stage_renderer_->picture_dropped(ctx);
            });
    }

    frame_->smooth.moving_between_frames = picture.between && picture.moving;
    if (picture.between) report_motion_stats(frame_->smooth, pennon_platform::now());

    if (!frame_->run.shown_at) frame_->run.shown_at = pennon_platform::now();
    frame_->run.drawn_since_frame = true;
    frame_->run.needs_render = false;
    needs_render_ = false;
    fresh_picture_ = false;
}

}  // namespace pennon_core
