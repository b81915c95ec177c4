/*
 * Wraps a shared core player so the schedule can tick it, ask whether it needs drawing, and draw
 * it. from_bytes builds a whole player from SWF bytes, while from_shared and of_player wrap one
 * that already exists. A tick that ran movie frames clears frame_drawn_ and a render sets it
 * again. Calls that reach the player hold its mutex until they return.
 */
#include "desktop/window/core_player.hpp"

#include <time.h>

#include <mutex>

#include "base/panic.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/display/ops.hpp"
#include "core/frame/frame_loop.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/renderer.hpp"
#include "desktop/player/window_renderer.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/young_work.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swf/value_types.hpp"

namespace pennon_window {
namespace {

// Counts only the calling thread's processor time, so sleep and other threads' work don't show.
// Callers use the difference of two readings; 2 s and 500,000,000 ns read as 2500 ms.
double thread_cpu_ms() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Only the main thread locks players, one at a time.
std::unique_lock<std::mutex> lock(pennon_core::SharedPlayer& s) {
    // The mutex isn't recursive: a method holding this guard can't call another one that locks,
    // such as frame_rate() from tick(), and must use the player directly.
    std::unique_lock l(s.mutex, std::try_to_lock);
    if (!l.owns_lock()) pennon::panic("Player lock must be available");
    return l;
}

}  // namespace

std::expected<std::unique_ptr<CorePlayer>, pennon::Error> CorePlayer::from_bytes(std::span<const std::uint8_t> bytes,
                                                                                 std::string url, Size viewport) {
    auto data = pennon_common::tag_utils::SwfMovieData::from_data(bytes, url, std::nullopt);
    if (!data) return std::unexpected(pennon::Error::from(data.error()).context("The movie couldn't be read"));
    std::unique_ptr<CorePlayer> out(new CorePlayer());
    const auto& header = data->header.header;
    const auto& r = header.stage_size;
    // Stage bounds are in twips, 20 to a pixel: x from 0 to 11000 gives 550. Widening to 64 bits
    // first keeps the subtraction from overflowing at extreme bounds.
    out->movie_.width = static_cast<double>(std::int64_t{r.x_max.value} - r.x_min.value) / swf::Twips::kTwipsPerPixel;
    out->movie_.height = static_cast<double>(std::int64_t{r.y_max.value} - r.y_min.value) / swf::Twips::kTwipsPerPixel;
    // The rate is 8.8 fixed point: a raw 6144 is 24 frames a second. The unsigned cast keeps rates
    // of 128 and more from turning negative.
    out->movie_.frame_rate = static_cast<std::uint16_t>(header.frame_rate.raw) / 256.0;

    // A viewport side of 0 is raised to 1, here and wherever the viewport is set.
    auto soft = pennon_render_software::SoftwareRenderBackend::with_thread(std::max(viewport.first, 1u),
                                                                           std::max(viewport.second, 1u));
    pennon_player::tell_machine_memory();
    // Borrowed: taken before the move below hands the backend to the builder and leaves soft
    // empty.
    out->renderer_ = soft.get();
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    builder.with_renderer(std::move(soft));
    builder.with_avm2(pennon_avm2_flash::make_avm2_side());
    out->shared_ = builder.build();
    pennon_core::Player& player = *out->shared_->player;
    player.set_display_list(pennon_display::make_display_list_service());
    player.set_stage_renderer(pennon_render_display::make_stage_renderer());
    const MovieInfo info = out->movie_;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        pennon_display::create_stage(ctx);
        // This gives the movie data away while header and r still refer into it, so the size and
        // rate were copied out beforehand and neither reference may be read from here on.
        auto movie = pennon_display::SwfMovie::make(ctx.mc, std::move(*data));
        ctx.root.root_movie = movie;
        ctx.root.stage_settings.movie_width = static_cast<std::uint32_t>(info.width);
        ctx.root.stage_settings.movie_height = static_cast<std::uint32_t>(info.height);
        // A forced rate wins over the one in the header.
        if (!ctx.forced_frame_rate) ctx.frame_rate = info.frame_rate;
        pennon_timeline::make_root_clip(ctx, movie);
    });
    player.set_viewport_dimensions({std::max(viewport.first, 1u), std::max(viewport.second, 1u), 1.0});
    return out;
}

// Shares ownership of the player but only borrows renderer and window. A non-null window also
// makes render_at() skip its wait for the picture.
std::unique_ptr<CorePlayer> CorePlayer::from_shared(std::shared_ptr<pennon_core::SharedPlayer> shared,
                                                    pennon_render_software::SoftwareRenderBackend* renderer,
                                                    MovieInfo movie, pennon_player::WindowRenderer* window) {
    std::unique_ptr<CorePlayer> out(new CorePlayer());
    out->shared_ = std::move(shared);
    out->renderer_ = renderer;
    out->window_ = window;
    out->movie_ = movie;
    return out;
}

// The index is stored as given and doesn't follow later changes to the controller's list.
std::unique_ptr<CorePlayer> CorePlayer::of_player(pennon_player::ActivePlayer& player, std::size_t index,
                                                  MovieInfo movie) {
    auto out = from_shared(player.shared(), player.cpu_renderer(), movie, player.window_renderer());
    out->active_ = &player;
    out->index_ = index;
    return out;
}

CorePlayer::~CorePlayer() = default;

void CorePlayer::tick(double dt_ms) {
    auto l = lock(*shared_);
    // Tick time is kept for All alone, render time for Render as well; otherwise the clock isn't
    // read.
    const bool timed = cpu_figures_ == CpuFigures::All;
    const double t0 = timed ? thread_cpu_ms() : 0;
    shared_->player->tick(dt_ms);
    if (timed) tick_cpu_ms_ += thread_cpu_ms() - t0;
    frames_last_tick_ = shared_->player->frame_loop().last_tick_frames;
    // A tick can run no movie frame at all; then the last picture still counts as drawn.
    if (frames_last_tick_ > 0) frame_drawn_ = false;
}

double CorePlayer::frame_rate() const {
    auto l = lock(*shared_);
    // A paused player reports 0, whatever its movie's rate.
    return shared_->player->paused() ? 0.0 : shared_->player->frame_rate();
}

double CorePlayer::accumulated_ms() const {
    auto l = lock(*shared_);
    return shared_->player->frame_loop().frame_accumulator;
}

bool CorePlayer::needs_render() const {
    auto l = lock(*shared_);
    return shared_->player->needs_render();
}

bool CorePlayer::wants_in_between() const {
    auto l = lock(*shared_);
    return shared_->player->needs_interpolated_render();
}

void CorePlayer::render_at(double ahead_ms) {
    auto l = lock(*shared_);
    const bool timed = cpu_figures_ != CpuFigures::None;
    const double t0 = timed ? thread_cpu_ms() : 0;
    shared_->player->render_at(ahead_ms);
    // A renderer that shows its pictures in the window itself (the hybrid
    // one) shows this frame's at the next frame's start, after its own wait:
    // the raster thread draws on while the window is composed and the next
    // frame's scripts run. The window reads any other's picture now.
    if (renderer_ && window_ == nullptr) renderer_->wait();
    // Read after the wait, yet drawing done on the raster thread stays out, as the clock counts
    // this thread alone.
    if (timed) render_cpu_ms_ += thread_cpu_ms() - t0;
    frame_drawn_ = true;
}

void CorePlayer::set_hints(std::optional<double> refresh_ms, std::optional<double>) {
    auto l = lock(*shared_);
    shared_->player->frame_loop().set_refresh_interval(refresh_ms);
}

void CorePlayer::add_screen_hold(double ms) {
    auto l = lock(*shared_);
    shared_->player->frame_loop().add_held_time(ms);
}

void CorePlayer::mouse_move(double x, double y) {
    auto l = lock(*shared_);
    shared_->player->handle_event(pennon_core::player_event::MouseMove{x, y});
}

void CorePlayer::memory_turn(MemoryTurn turn) {
    if (turn == MemoryTurn::NotLow) return;
    auto l = lock(*shared_);
    release_for(turn, *shared_->player);
}

std::uint64_t CorePlayer::pictures_drawn() const {
    auto l = lock(*shared_);
    return shared_->player->renders();
}

bool CorePlayer::poll_young_gpu_work() {
    auto l = lock(*shared_);
    // With no window renderer, or one without a drawing device, there is nothing to poll and the
    // answer is false.
    pennon_render_gpu::Descriptors* device = window_ != nullptr ? window_->drawing_device() : nullptr;
    return device != nullptr && pennon_render_gpu::waits::poll_young_work(*device);
}

void CorePlayer::set_viewport(Size size, double scale) {
    auto l = lock(*shared_);
    shared_->player->set_viewport_dimensions({std::max(size.first, 1u), std::max(size.second, 1u), scale});
}

void CorePlayer::set_frame_interpolation(bool on) {
    auto l = lock(*shared_);
    shared_->player->set_frame_interpolation(on);
}

}  // namespace pennon_window
