#pragma once
// A whole player without a window, for tests and benchmarks: the root movie
// loaded from a file through the null navigator, frames run on a fake clock
// at the movie's rate, and each picture drawn by the CPU renderer.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.hpp"
#include "core/backend/navigator.hpp"
#include "core/input/player_event.hpp"
#include "core/player/player_settings.hpp"
#include "frontend-utils/system_fonts.hpp"

namespace pennon_core {
class PlayerBuilder;
class Avm1Side;
class Avm2Side;
class Player;
class NavigatorBackend;
class StorageBackend;
class ExternalInterfaceProvider;
class FsCommandProvider;
class UiBackend;
class BusState;
struct SharedPlayer;
}  // namespace pennon_core
namespace pennon_platform {
class ManualClock;
}
namespace pennon_render {
class RenderBackend;
}
namespace pennon_render_software {
class SoftwareRenderBackend;
}

namespace pennon_loading::testing {

struct HeadlessOptions {
    std::filesystem::path movie;
    pennon_core::LoadBehavior behavior = pennon_core::LoadBehavior::Streaming;
    // The viewport; the movie's own size when absent.
    std::optional<std::uint32_t> width{}, height{};
    // The ActionScript 3 side; the null one when absent.
    std::function<std::unique_ptr<pennon_core::Avm2Side>()> avm2{};
    // The ActionScript 1/2 side; the null one when absent.
    std::function<std::unique_ptr<pennon_core::Avm1Side>()> avm1{};
    // The movie's parameters (flash variables), in order.
    std::vector<std::pair<std::string, std::string>> parameters{};
    // Where scripts' trace lines go; the program's log when absent.
    std::function<void(std::string_view)> trace{};
    // The navigator, and the URL the movie is fetched by through it; the
    // null navigator and the movie's file path when absent.
    std::function<std::unique_ptr<pennon_core::NavigatorBackend>()> navigator{};
    std::optional<std::string> url{};
    // A navigator whose loads take time: runs the host's work a while; the
    // root movie's load is polled again after each run until it ends.
    std::function<void()> wait_root{};
    // Without a navigator: the null one over the movie's folder, whose
    // spawned loads (Loader.load and the like) run before each step.
    bool local_loads = false;
    // The storage of shared objects (the player's memory storage when
    // absent), the LocalConnection bus, and the host's providers.
    std::function<std::unique_ptr<pennon_core::StorageBackend>()> storage{};
    std::shared_ptr<pennon_core::BusState> bus{};
    std::function<std::unique_ptr<pennon_core::ExternalInterfaceProvider>()> external_interface{};
    std::function<std::unique_ptr<pennon_core::FsCommandProvider>()> fs_commands{};
    // The host's UI (file dialogs); one that keeps what the movie says when absent.
    std::function<std::unique_ptr<pennon_core::UiBackend>()> ui{};
    // With that UI, the faces it offers as device fonts instead of the
    // system's (fontconfig's): a test's own fonts, whatever is installed.
    std::optional<std::vector<pennon_frontend::SystemFace>> device_faces{};
    // Another renderer than the CPU one (made at the given size), and how to read its picture back
    // (r, g, b, a bytes per pixel, once everything asked of it is drawn).
    std::function<std::unique_ptr<pennon_render::RenderBackend>(std::uint32_t, std::uint32_t)> renderer{};
    std::function<std::vector<std::uint8_t>(pennon_render::RenderBackend&)> read_pixels{};
    // Where the player's notifications to the host go; dropped when absent.
    std::optional<pennon::ChannelSender<pennon_core::PlayerNotification>> notifications{};
    // The pointer's cursor and visibility and the clipboard as the host's UI
    // is told them, one line each ("cursor hand", "visible false",
    // "clipboard TEXT"); not recorded when absent.
    std::shared_ptr<std::vector<std::string>> ui_calls{};
    // How far the fake clock moves for each unit of ActionScript 3 work
    // (a method entry or a backward branch): time passes as scripts run, so
    // that a script spinning on getTimer ends, and a run stays reproducible
    // because the work is. None: the clock moves by whole frames alone.
    std::chrono::nanoseconds script_work_time{0};
    // Last changes to the builder (providers, settings) before the player is made.
    std::function<void(pennon_core::PlayerBuilder&)> configure{};
};

// Time spent in one frame: running it (timeline, display list), building
// its command list, and drawing it.
struct FrameTimes {
    std::chrono::nanoseconds run{0}, build{0}, draw{0};
};

class Headless {
public:
    // The load error's text (as the host's UI is told it) when the movie
    // can't be loaded.
    static std::expected<std::unique_ptr<Headless>, std::string> open(const HeadlessOptions& options);
    ~Headless();

    double frame_rate() const;
    std::uint16_t header_frames() const { return header_frames_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // The movie's size in pixels, as its header gives it.
    std::uint32_t movie_width() const { return movie_width_; }
    std::uint32_t movie_height() const { return movie_height_; }

    // Moves the fake clock on by one frame interval and lets the player tick.
    void step();
    // The root clip's current frame (1-based), and how many frames ran.
    std::uint16_t current_frame();
    std::uint64_t frames_run();
    // Draws the stage and gives its pixels, bytes r, g, b, a per pixel; fewer
    // than width() * height() pixels (none) when memory refused the frame buffer.
    // `ahead_ms` past the frame loop's time: with Smooth Motion, a picture that far towards the next frame.
    std::vector<std::uint8_t> render(double ahead_ms = 0);
    // The same into `out`, whose memory is used again from frame to frame.
    void render_into(std::vector<std::uint8_t>& out, double ahead_ms = 0);
    // step() and render(), timed.
    FrameTimes timed_frame(std::vector<std::uint8_t>* pixels);

    pennon_core::Player& player();
    // Moves the fake clock alone, without a tick.
    void advance_clock(std::chrono::nanoseconds step);
    const std::shared_ptr<pennon_core::SharedPlayer>& shared() const { return shared_; }

private:
    Headless() = default;
    std::shared_ptr<pennon_core::SharedPlayer> shared_;
    std::unique_ptr<pennon_platform::ManualClock> clock_;
    std::unique_ptr<pennon_core::NullExecutor> executor_;
    pennon_render_software::SoftwareRenderBackend* backend_ = nullptr;
    pennon_render::RenderBackend* other_ = nullptr;
    std::function<std::vector<std::uint8_t>(pennon_render::RenderBackend&)> read_other_;
    std::uint16_t header_frames_ = 0;
    std::uint32_t width_ = 0, height_ = 0, movie_width_ = 0, movie_height_ = 0;
};

// Writes r, g, b, a pixels as a PNG; false when the file can't be written or
// rgba doesn't hold width * height pixels.
bool write_png(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgba, std::uint32_t width,
               std::uint32_t height);
// Reads a PNG as r, g, b, a pixels.
std::optional<std::vector<std::uint8_t>> read_png(const std::filesystem::path& path, std::uint32_t& width,
                                                  std::uint32_t& height);

}  // namespace pennon_loading::testing
