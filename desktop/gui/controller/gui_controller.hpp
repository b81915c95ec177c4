#pragma once
// The drawing side of the main window: its surface and device set, the GUI
// context with its glue and renderer, the GUI root, and the renderer of the
// players' movie views. Window events reach it before the players; each
// redraw ends in `render` (composition/).
#include "base/error.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/gui/backend_trials/backend_trials.hpp"
#include "desktop/gui/composition/band_fill.hpp"
#include "desktop/gui/composition/gpu_wait_log.hpp"
#include "desktop/gui/composition/renderer_notice.hpp"
#include "desktop/gui/controller/geometry.hpp"
#include "desktop/gui/device/made.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/imgui/gui_textures_gpu.hpp"
#include "desktop/gui/ladder/replacements.hpp"
#include "desktop/gui/movie/movie_vertices.hpp"
#include "platform/clock.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;
union SDL_Event;
struct ImGuiContext;

namespace pennon_core {
class Player;
}
namespace pennon_render_gpu {
class Descriptors;
}
namespace pennon_desktop {
class GlobalPreferences;
}
namespace pennon_frontend {
class SystemFonts;
struct ContentDescriptor;
}  // namespace pennon_frontend
namespace pennon_player {
class ActivePlayer;
class PlayerController;
struct LaunchOptions;
}  // namespace pennon_player

namespace pennon_gui {

class GuiGlue;
class GuiRenderer;
class PennonGui;
class MovieView;
class MovieViewRenderer;
class MovieTargets;
class GuiFonts;
class GuiTheme;
struct GraphicsStart;
class PortalThemeWindow;

// The running backend trial as set-up hands it over; given its verdict after
// five seconds of movie frames.
struct PendingTrial {
    BackendTrials backend_trials;
    std::optional<Trial> trial;
    std::optional<pennon_platform::Instant> first_frame_at;
    std::string api_name;
    bool in_place_of_held = false;
};

// A movie for one frame: its player (locked by the caller), the view its
// renderer drew into and the size it drew.
struct MovieFrame {
    pennon_core::Player* player = nullptr;
    const MovieView* view = nullptr;
    std::uint32_t drawn_width = 0, drawn_height = 0;
    // The hybrid renderer's latest change of course: its generation and text.
    std::optional<std::pair<std::uint32_t, std::string>> renderer_change;
};

// The largest display by area (a later one winning a tie), in pixels; none without one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> largest_display();

class GuiController {
public:
    // What graphics set-up hands over: the opened API's device set, the
    // window surface, its present mode and format, and the running trial.
    struct Graphics {
        TryDrew drew;
        std::optional<PendingTrial> pending_trial;
    };

    // Graphics set-up on the window, then the controller; the set-up's error
    // ("No graphics backend of {} could draw to the window") when none drew.
    // `gui_fonts` is asked once the graphics are set up, so the system's
    // fonts can be listed (and the GUI's baked) meanwhile. With `start`, the
    // set-up's first half was done before the window was made (its first
    // device made meanwhile).
    static std::expected<std::unique_ptr<GuiController>, pennon::Error> new_(
        SDL_Window* window, pennon_desktop::EventLoopProxy proxy,
        std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences,
        const std::function<std::unique_ptr<GuiFonts>()>& gui_fonts, std::unique_ptr<GraphicsStart> start = nullptr);

    // Without preferences: no theme watch and no cache folder. Without a font
    // database or fonts: the toolkit's own font.
    GuiController(SDL_Window* window, pennon_desktop::EventLoopProxy proxy,
                  std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences, Graphics graphics,
                  const pennon_frontend::SystemFonts* system_fonts = nullptr);
    // With the GUI's fonts made (perhaps baked) already.
    GuiController(SDL_Window* window, pennon_desktop::EventLoopProxy proxy,
                  std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences, Graphics graphics,
                  std::unique_ptr<GuiFonts> gui_fonts);
    ~GuiController();
    GuiController(const GuiController&) = delete;
    GuiController& operator=(const GuiController&) = delete;

    // Whether the GUI took the event (the players then don't see it).
    bool handle_event(const SDL_Event& event);
    void resize(std::uint32_t width, std::uint32_t height);
    double height_offset() const;
    // `movie` 0 is the main movie, 1 the beside one.
    std::pair<double, double> window_to_movie_position(int movie, double x, double y) const;
    void update_movie_view_resolution();
    void reconfigure_surface();
    // view_format_ and views_copied_ for the device set of the moment.
    void choose_view_format();
    // The window's draws once into a small target, handed to the GPU while
    // the movie loads: lavapipe compiles a pipeline at its first draw, which
    // the first picture's present would otherwise wait for.
    void warm_window_draws();
    void set_ime_allowed(bool allowed);
    void set_ime_cursor_area(double x, double y, double width, double height);

    // One picture: the movies below the band and the GUI over them in one
    // pass, presented. False when the frame was skipped.
    bool render(const MovieFrame* main, const MovieFrame* beside, bool loading);
    // Movie creation (movie_creation/): the window's players replaced by the
    // movie's, each drawing into a view of the targets.
    void create_movie(pennon_player::PlayerController& players, pennon_player::LaunchOptions options,
                      pennon_frontend::ContentDescriptor movie);
    MovieTargets& movie_targets();

    // After the main window's own waits on the GPU.
    void note_gpu_wait(pennon_platform::Instant now, pennon_platform::Duration wait, bool timed_out);
    void log_gpu_waits(const GpuWaitLog::Line& line);

    // --- the device that draws the window (device/) ---
    // A device of a rung's kind on `backends`; nothing is installed.
    std::expected<Made, pennon::Error> make_device(RungKind kind, pennon_webgpu::ApiSet backends,
                                                   const pennon_webgpu::Instance& instance, bool must_be_gpu);
    // Installs the made device and moves every player onto it.
    void use_device(const std::vector<pennon_player::ActivePlayer*>& players, Made made, std::string_view reason);
    // --- GPU-loss recovery (recovery/) ---
    // Called at a redraw while the device set is marked lost, until it answers
    // true (a new device in use); doesn't return when the run gives up on the GPU.
    bool replace_lost_device(const std::vector<pennon_player::ActivePlayer*>& players);
    // At a redraw, before the players are locked: true when the device set is
    // usable (not lost, or just replaced); false asks for another redraw.
    bool recover_at_redraw(const pennon_player::PlayerController& players);
    void note_losses(pennon_webgpu::Api api, bool lost_often);
    void say_if_no_gpu_retry();
    // On a software adapter after a loss, once the retry is due: the GPU tried
    // again and, when it comes up, installed; true when it was.
    bool retry_gpu_if_due(const std::vector<pennon_player::ActivePlayer*>& players);
    bool device_lost() const;
    std::uint64_t surface_generation() const { return surface_generation_; }

    PennonGui& gui() { return *gui_; }
    // The main GUI's context and fonts (none: the toolkit's own), which a side window's GUI copies.
    ImGuiContext* gui_context() const { return gui_context_; }
    GuiFonts* gui_fonts() const { return gui_fonts_.get(); }
    const std::shared_ptr<pennon_render_gpu::Descriptors>& descriptors() const { return descriptors_; }
    const std::shared_ptr<MovieViewRenderer>& movie_view_renderer() const { return movie_view_renderer_; }
    std::array<std::uint32_t, 2> size() const { return size_; }
    bool surface_unconfigured() const { return surface_unconfigured_; }
    pennon_webgpu::PresentMode present_mode() const { return present_mode_; }
    std::uint32_t skipped_frames() const { return skipped_frames_; }
    std::uint64_t frames_rendered() const { return frames_rendered_; }
    // Frames whose movie view was copied into the surface rather than drawn.
    std::uint64_t frames_copied() const { return frames_copied_; }
    std::uint64_t frames_done() const { return frames_done_->load(); }
    bool pointer_over_gui() const { return pointer_over_gui_; }
    const std::optional<PendingTrial>& pending_trial() const { return pending_trial_; }
    const renderer_notice::Notice& notice() const { return notice_; }
    renderer_notice::Notice& notice() { return notice_; }
    const std::array<float, 4>& texture_shares() const { return texture_shares_; }
    std::uint32_t movie_quad_writes() const { return movie_quad_writes_; }

    // Asks the window for a redraw; set by the window's owner.
    std::function<void()> request_redraw;

    // GPU-loss recovery's ladder, with the APIs held back at start.
    Replacements replacements = Replacements::for_this_system({});

    std::optional<Placement> main_placement, beside_placement;
    std::array<double, 4> clear_color{0, 0, 0, 1};
    pennon_platform::Duration present_wait{}, screen_wait{};
    // When the GUI last ran, and the delay after which it asked for another frame.
    pennon_platform::Instant gui_ran_at{};
    pennon_platform::Duration repaint_delay = pennon_platform::Duration::max();
    bool is_fullscreen = false;
    struct FullscreenChange {
        std::array<std::uint32_t, 2> previous_size{};
        std::uint32_t configurations = 0;
    };
    std::optional<FullscreenChange> fullscreen_change;
    // The submissions of the window's passes, oldest first.
    std::shared_ptr<std::mutex> gui_submissions_lock = std::make_shared<std::mutex>();
    std::shared_ptr<std::deque<pennon_webgpu::SubmissionIndex>> gui_submissions =
        std::make_shared<std::deque<pennon_webgpu::SubmissionIndex>>();
    const pennon_platform::Instant created_at;

private:
    BandState band() const;
    double scale_factor() const;
    bool window_fullscreen() const;
    bool skip_frame();

    SDL_Window* window_;
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences_;
    std::shared_ptr<pennon_render_gpu::Descriptors> descriptors_;
    std::shared_ptr<pennon_webgpu::Surface> surface_;
    pennon_webgpu::TextureFormat surface_format_;
    // Movie views in the surface's format, copied into it where drawn texel
    // for pixel (copied_view_format); the surface then takes copies.
    pennon_webgpu::TextureFormat view_format_ = pennon_webgpu::TextureFormat::Rgba8Unorm;
    bool views_copied_ = false;
    std::array<std::uint32_t, 2> size_{};        // the surface's, what the GUI draws within
    std::array<std::uint32_t, 2> asked_size_{};  // the window's, what the surface is asked for
    pennon_webgpu::PresentMode asked_present_mode_, present_mode_;
    bool surface_unconfigured_ = false;
    bool held_size_said_ = false;  // the surface kept another size than asked: said once
    // Drawings while the surface has another size than asked; the GUI repaints itself for the first
    // kHeldSizeRepaints of them.
    std::uint32_t held_frames_ = 0;
    static constexpr std::uint32_t kHeldSizeRepaints = 64;
    ImGuiContext* gui_context_ = nullptr;
    std::unique_ptr<GuiGlue> gui_glue_;
    std::unique_ptr<GuiRenderer> gui_renderer_;
    // The debug windows' images, on the renderer of the day.
    std::shared_ptr<GpuGuiTextures> gui_textures_ = std::make_shared<GpuGuiTextures>();
    std::unique_ptr<PennonGui> gui_;
    bool pointer_over_gui_ = false;
    bool pointer_over_band_ = false;  // where the last pointer event was: above the movie
    // Linux has no application menu to hold the menus: the in-window bar
    // stands in for it, with the movie drawn below it, unless the command
    // line hides it (--no-gui).
    const bool menu_bar_hidden_;
    std::shared_ptr<MovieViewRenderer> movie_view_renderer_;
    std::array<float, 4> texture_shares_{1, 1, 1, 1};
    std::uint32_t movie_quad_writes_ = 0;
    pennon_webgpu::Buffer write_probe_;
    std::uint64_t frames_rendered_ = 0;
    std::uint64_t frames_copied_ = 0;
    BandFill band_fill_;
    std::shared_ptr<std::atomic<std::uint64_t>> frames_done_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::uint32_t skipped_frames_ = 0;
    bool suboptimal_logged_ = false;
    renderer_notice::Notice notice_;
    std::optional<PendingTrial> pending_trial_;
    GpuWaitLog gpu_wait_log_;
    std::shared_ptr<PortalThemeWindow> theme_window_;
    std::unique_ptr<GuiTheme> theme_controller_;
    std::unique_ptr<GuiFonts> gui_fonts_;
    std::shared_ptr<MovieTargets> movie_targets_;
    pennon_webgpu::PowerPreference power_preference_ = pennon_webgpu::PowerPreference::HighPerformance;
    std::uint64_t surface_generation_ = 0;
    // GPU-loss recovery: when the latest attempt began (cleared by a success),
    // and the skipped-menus notice given since the device was put in use.
    std::optional<pennon_platform::Instant> last_replace_try_;
    bool lost_gpu_said_ = false;
    // Before the toolkit's frame: the theme's style and the fonts the frame's language needs.
    void prepare_frame();
};

}  // namespace pennon_gui
