#pragma once
// One player: the host's backends, the settings, and the arena whose root
// holds everything scripts can reach. Built by PlayerBuilder; the host keeps
// it in a SharedPlayer and locks it for every tick, render and input event.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/locale.hpp"
#include "core/backend/log.hpp"
#include "core/backend/navigator.hpp"
#include "core/backend/storage.hpp"
#include "core/backend/ui.hpp"
#include "core/fetch/compatibility_rules.hpp"
#include "core/input/input_manager.hpp"
#include "core/input/input_service.hpp"
#include "core/input/player_event.hpp"
#include "core/player/player_settings.hpp"
#include "core/player/system_info.hpp"
#include "core/scripting/stub.hpp"
#include "core/seams/display_list_service.hpp"
#include "core/seams/load_service.hpp"
#include "core/seams/script_seams.hpp"
#include "platform/clock.hpp"

namespace pennon_render {
class RenderBackend;
}
namespace pennon_video {
class VideoBackend;
}
namespace pennon_core::backend::audio {
class AudioBackend;
}
namespace pennon {
template <typename T>
class ChannelSender;
}
struct ImGuiContext;

namespace pennon_core {

struct GcRootData;
struct UpdateContext;
class PlayerArena;
class PolicyFiles;
class FrameLoop;
class GcPacer;
struct FrameRunState;
struct ExecutionLimit;
struct SmoothMotion;
struct PlayerFrame;
struct PlayerSeams;
struct PlayerRenderState;
class StageRenderer;
struct InputIntake;
struct BuiltinItemFlags;
struct ContextMenuState;
class DebugUi;
class DebugWindows;

// A callable borrowed for one call, without allocation.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
public:
    template <class F>
    FnRef(F&& f) noexcept  // NOLINT: converting on purpose
        : obj_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(a...); }) {}
    R operator()(A... a) const { return call_(obj_, a...); }

private:
    void* obj_;
    R (*call_)(void*, A...);
};

// What a load is for; the compatibility rules select their entries by it.
enum class FetchKind : std::uint8_t { Movie = 0, UrlLoaderData = 1, Other = 2 };

class Player {
public:
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Enters the arena; fatal ("arena already borrowed") when already inside.
    void mutate_with_update_context(FnRef<void(UpdateContext&)> fn);
    // Advances the player's time by the host's elapsed milliseconds: whole
    // frames at the movie's rate with bounded catch-up, then timers, actions
    // and a collection step (core/frame/frame_loop.hpp). Nothing while paused.
    void tick(double elapsed_ms);
    // One SWF frame of the whole player, its steps in order (core/frame/frame_run.hpp).
    void run_frame();
    // Runs the queued ActionScript 1/2 actions, priority 0 first.
    void run_actions();
    // The host is sending a problem report: the sticky-panel diagnostic may
    // write the game's state.
    void note_problem_report();
    // The frame's preload step: the root clip, then the loading movies, all
    // within `limit`; true when everything is preloaded (core/frame/preload.hpp).
    bool preload(ExecutionLimit& limit);
    // Collection work for the allocation since the last step, unpaced;
    // between updates only.
    void collect_debt();
    // One paced collection step (core/frame/gc_pacer.hpp); between updates only.
    void collect_garbage();
    // Finishes the running collection cycle, then runs a whole one, the root's
    // weak structures settled; between updates only.
    void collect_all();
    // The frame loop's and the pacer's state, for the host's settings
    // (refresh interval, held time, suspend, resume, step once) and for tests.
    FrameLoop& frame_loop() noexcept;
    GcPacer& gc_pacer() noexcept;
    FrameRunState& frame_run_state() noexcept;
    // Smooth Motion: pictures between frames (the host's menu item and
    // preference); whether the host should keep redrawing between frames.
    void set_frame_interpolation(bool on);
    bool needs_interpolated_render() const noexcept;
    SmoothMotion& smooth_motion() noexcept;
    std::size_t live_objects() const noexcept;
    // The display list the frame drives; without one the frame only empties
    // the unload list.
    void set_display_list(std::unique_ptr<DisplayListService> display) { display_ = std::move(display); }
    DisplayListService* display_list() const noexcept { return display_.get(); }
    void set_load_service(std::unique_ptr<LoadService> loads) { loads_ = std::move(loads); }
    LoadService* load_service() const noexcept { return loads_.get(); }

    // The one door to the host's navigator: the compatibility rules see the
    // request's URL before, and the response's final URL after (under the
    // player's lock, while the player lives). Called with the lock held; the
    // future must be polled without it. It keeps only a weak handle.
    pennon::Future<FetchResult> fetch(Request request, FetchKind kind);
    const CompatibilityRules& compatibility_rules() const noexcept { return compatibility_rules_; }

    double frame_rate() const noexcept { return frame_rate_; }
    bool forced_frame_rate() const noexcept { return forced_frame_rate_; }
    std::uint8_t player_version() const noexcept { return player_version_; }
    // The player's number in the process-wide registry of players.
    std::uint64_t player_number() const noexcept { return player_number_; }
    bool paused() const noexcept;
    const SystemProperties& system_properties() const noexcept { return system_; }
    void set_screen_sizes(const ScreenSizes& s) noexcept {
        system_.screen_size = s.screen;
        system_.second_screen_size = s.second_screen;
        system_.full_screen_size = s.full_screen;
    }
    pennon_platform::Instant start_instant() const noexcept { return start_; }
    const PlayerSettings& settings() const noexcept { return settings_; }
    InputManager& input() noexcept { return input_; }
    pennon_render::RenderBackend& renderer() noexcept { return *renderer_; }
    backend::audio::AudioBackend& audio() noexcept { return *audio_; }
    pennon_video::VideoBackend& video() noexcept { return *video_; }
    UiBackend& ui() noexcept { return *ui_; }
    NavigatorBackend& navigator() noexcept { return *navigator_; }
    // The cross-domain policy files this player asked for and the ones its
    // movies named (core/fetch/policy_files.hpp).
    PolicyFiles& policy_files();

    // The host's stage operations, each inside an update.
    void set_viewport_dimensions(ViewportSize size);
    void set_quality(StageQuality quality);
    StageQuality quality();
    void set_letterbox(Letterbox letterbox);
    void set_fullscreen(bool on);
    bool is_fullscreen();
    void set_default_font(DefaultFont kind, std::vector<std::string> names);
    // A new picture is wanted; the viewport differs from the one last drawn.
    // The render entry clears both.
    bool needs_render() const noexcept { return needs_render_; }

    // The host's input, one event at a time in delivery order (player_input.cpp):
    // true when the player took it. A right press it did not take opens the
    // host's own menu.
    bool handle_event(PlayerEvent event);
    // Key, text and mouse events to the movie; true when handled.
    bool handle_input_event(PlayerEvent event);
    // The dragged object follows the pointer; the pointer state is brought up
    // to date (`changed_buttons`: left 2, right 4, middle 8). Each in an update.
    void update_drag();
    void update_mouse_state(std::uint8_t changed_buttons, bool moved, bool& handled);
    // The press wait (press_wait.cpp): lets held input go, at a frame end
    // (force false), when overdue or on the host's request (force true).
    void release_waiting_input(bool force);
    // At a tick's start while input waits: a frame is due in this tick, and
    // the last frame's work in ms.
    void release_overdue_input(bool frame_due, double last_work_ms);
    // The host's pointer entered or left the movie area.
    void set_mouse_in_stage(bool inside);
    // The context menu (context_menu_actions.cpp): built when the host opens
    // it, run by index, forgotten when it closes.
    const ContextMenuState& prepare_context_menu(const BuiltinItemFlags& flags);
    void run_context_menu_callback(std::size_t index);
    void clear_custom_menu_items();
    // The display list's and script machines' side of input.
    void set_input_service(std::unique_ptr<InputService> service) { input_service_ = std::move(service); }
    InputService& input_service() noexcept { return *input_service_; }
    // The intake's state, for the frame loop and for tests.
    InputIntake& input_intake();
    // The touch path and the secondary fingers (touch_intake.cpp, touch_fingers.cpp).
    void handle_touch_event(const player_event::Touch& touch);
    void handle_finger(std::uint32_t finger_id, std::uint8_t phase, TwipsPoint at, bool stopped_glide, double x,
                       double y, double dpi);
    void ask_render() noexcept { needs_render_ = true; }
    bool fresh_picture() const noexcept { return fresh_picture_; }

    // One picture: the stage drawn into a fresh command list and handed to the
    // renderer, or skipped when it would draw the last picture again
    // (core/player/player_render.cpp). `ahead_ms`: how far past the frame loop's time
    // the picture will be shown.
    void render_at(double ahead_ms);
    // What draws the stage; without one a render draws only the clear colour.
    void set_stage_renderer(std::unique_ptr<StageRenderer> renderer);
    StageRenderer* stage_renderer() const noexcept { return stage_renderer_.get(); }
    // Loads in progress (core/loading counts them).
    std::uint32_t loads_in_flight() const noexcept;
    // A room join is under way: a scene change no render handled yet, a
    // scene's collection boost started less than 4 s ago, or loads without a
    // break for less than a minute.
    bool joining();
    // Pictures handed to the renderer, and renders the frame-skip test skipped.
    std::uint64_t renders() const noexcept;
    std::uint64_t skipped_frames() const noexcept;
    const PlayerRenderState& render_state() const noexcept;

    // The debug windows' state, made empty with the player; the host's menu
    // queues requests into it between frames (core/debug).
    DebugUi& debug_ui() noexcept { return *debug_ui_; }
    // What draws the debug windows; without it show_debug_ui draws nothing.
    void set_debug_windows(std::unique_ptr<DebugWindows> windows);
    bool has_debug_windows() const noexcept { return debug_windows_ != nullptr; }
    // Once per GUI frame: the windows inside an update. `movie_offset`: the
    // movie's vertical offset in the host window, physical pixels.
    void show_debug_ui(ImGuiContext* gui, double movie_offset);

private:
    friend class PlayerBuilder;
    Player();
    // The press wait's hold decision (press_wait.cpp): true when the event was held.
    bool input_waits(const PlayerEvent& event);
    bool presses_something_new(const PlayerEvent& event);
    void handle_focus_lost();
    void broadcast_focus(bool gained);
    void game_input_update(FnRef<void(UpdateContext&)> fn);
    PointerFacts pointer_facts();
    // The "render" broadcast of an invalidated stage, before a picture.
    void broadcast_render();

    std::unique_ptr<UiBackend> ui_;
    std::unique_ptr<StorageBackend> storage_;
    std::unique_ptr<LogBackend> log_;
    std::unique_ptr<LocaleBackend> locale_;
    std::unique_ptr<NavigatorBackend> navigator_;
    std::unique_ptr<pennon_render::RenderBackend> renderer_;
    std::unique_ptr<backend::audio::AudioBackend> audio_;
    std::unique_ptr<pennon_video::VideoBackend> video_;
    std::unique_ptr<pennon::ChannelSender<PlayerNotification>> notifications_;
    std::unique_ptr<Avm1Side> avm1_;
    std::unique_ptr<Avm2Side> avm2_;
    std::unique_ptr<PlayerArena> arena_;
    std::unique_ptr<DisplayListService> display_;
    std::unique_ptr<LoadService> loads_;
    std::unique_ptr<PlayerFrame> frame_;
    std::unique_ptr<PlayerSeams> seams_;
    std::unique_ptr<StageRenderer> stage_renderer_;
    std::unique_ptr<PlayerRenderState> render_;
    std::unique_ptr<DebugUi> debug_ui_;
    std::unique_ptr<DebugWindows> debug_windows_;
    // Set while show_debug_ui or the render entry holds the debug state.
    bool debug_ui_taken_ = false;
    std::weak_ptr<struct SharedPlayer> self_;
    std::unique_ptr<InputService> input_service_ = std::make_unique<InputService>();
    std::shared_ptr<InputIntake> intake_;
    // The root's count of loads in progress, readable while the arena is borrowed.
    std::shared_ptr<const std::atomic<std::uint32_t>> loads_in_flight_;

    double frame_rate_ = 12.0;
    bool forced_frame_rate_ = false;
    std::uint8_t player_version_ = 32;
    std::uint64_t player_number_ = 0;
    bool registered_ = false;
    bool needs_render_ = true;
    // The window's focus gained before the first frame ran: scripts hear it
    // once that frame has made their listeners.
    bool frame_has_run_ = false;
    bool activate_after_frame_ = false;
    bool fresh_picture_ = false;
    PlayerSettings settings_;
    InputManager input_;
    // The simulated clock's value in milliseconds, when the settings ask for one.
    double simulated_clock_ms_ = 0.0;
    SystemProperties system_;
    StubCollection stubs_;
    CompatibilityRules compatibility_rules_;
    std::shared_ptr<PolicyFiles> policy_files_;
    pennon_platform::Instant start_{};
};

// The host's handle: the player behind its mutex.
struct SharedPlayer {
    std::mutex mutex;
    std::unique_ptr<Player> player;
};

}  // namespace pennon_core
