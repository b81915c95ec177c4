#pragma once
// A player of the core, drawn by the CPU renderer, as the schedule sees it.
// Every call locks the player with a try-lock: only the main thread locks
// players, so a held lock is a broken invariant.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "base/error.hpp"
#include "desktop/window/fitting.hpp"
#include "desktop/window/schedule.hpp"

namespace pennon_core {
struct SharedPlayer;
}
namespace pennon_render_software {
class SoftwareRenderBackend;
}
namespace pennon_player {
class ActivePlayer;
class WindowRenderer;
}  // namespace pennon_player

namespace pennon_window {

// Which thread CPU times the window keeps (each costs two system calls a
// turn): none in the player, the render's for the bench's figures, or also
// the player's tick and the present for its breakdown.
enum class CpuFigures : std::uint8_t { None, Render, All };

struct MovieInfo {
    double width = 0, height = 0;  // movie pixels
    double frame_rate = 0;
};

class CorePlayer final : public PacedPlayer {
public:
    // A player of the movie in `bytes`, drawing into a viewport of that size.
    static std::expected<std::unique_ptr<CorePlayer>, pennon::Error> from_bytes(std::span<const std::uint8_t> bytes,
                                                                                std::string url, Size viewport);
    // A player the host built, with the CPU renderer whose pictures are shown,
    // the movie's size and rate from its header, and what the window asks of
    // its renderer (none for one the window only draws; it outlives the player).
    static std::unique_ptr<CorePlayer> from_shared(std::shared_ptr<pennon_core::SharedPlayer> shared,
                                                   pennon_render_software::SoftwareRenderBackend* renderer,
                                                   MovieInfo movie, pennon_player::WindowRenderer* window = nullptr);
    // A player of the window's player controller, at `index` of its list.
    static std::unique_ptr<CorePlayer> of_player(pennon_player::ActivePlayer& player, std::size_t index,
                                                 MovieInfo movie);
    ~CorePlayer() override;

    void tick(double dt_ms) override;
    double frame_rate() const override;
    double accumulated_ms() const override;
    bool needs_render() const override;
    bool frame_drawn() const override { return frame_drawn_; }
    bool wants_in_between() const override;
    void render_at(double ahead_ms) override;
    void set_hints(std::optional<double> refresh_ms, std::optional<double> present_ms) override;
    std::uint32_t frames_last_tick() const override { return frames_last_tick_; }
    void set_cpu_figures(CpuFigures figures) { cpu_figures_ = figures; }
    // The thread CPU time spent in renders so far, for the performance figures.
    double render_cpu_ms() const { return render_cpu_ms_; }
    // The thread's CPU time in the player's ticks (the movie's frames and scripts).
    double tick_cpu_ms() const { return tick_cpu_ms_; }
    void add_screen_hold(double ms) override;
    void mouse_move(double x, double y) override;
    void memory_turn(MemoryTurn turn) override;
    std::uint64_t pictures_drawn() const override;
    bool poll_young_gpu_work() override;

    void set_viewport(Size size, double scale);
    void set_frame_interpolation(bool on);
    const MovieInfo& movie() const { return movie_; }
    pennon_core::SharedPlayer& shared() { return *shared_; }
    // The CPU side of the player's renderer.
    pennon_render_software::SoftwareRenderBackend& renderer() { return *renderer_; }
    // The player controller's player and its place in the list; none for a player alone.
    pennon_player::ActivePlayer* active() const { return active_; }
    std::size_t index() const { return index_; }

private:
    CorePlayer() = default;
    std::shared_ptr<pennon_core::SharedPlayer> shared_;
    pennon_render_software::SoftwareRenderBackend* renderer_ = nullptr;
    pennon_player::WindowRenderer* window_ = nullptr;
    pennon_player::ActivePlayer* active_ = nullptr;
    std::size_t index_ = 0;
    MovieInfo movie_;
    bool frame_drawn_ = true;
    std::uint32_t frames_last_tick_ = 0;
    double render_cpu_ms_ = 0;
    double tick_cpu_ms_ = 0;
    CpuFigures cpu_figures_ = CpuFigures::None;
};

}  // namespace pennon_window
