#pragma once
// The companion movie's own window: its surface on the main window's device
// set, a small GUI of its own that shows only the companion's context menu,
// and the companion's picture over the whole surface. Kept drawable across
// resizes, occlusion and replacements of the main window's device.
#include "base/error.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/gui/fonts/gui_font_definitions.hpp"
#include "desktop/gui/side_window/side_menu.hpp"
#include "desktop/gui/side_window/side_position.hpp"
#include "render/webgpu/webgpu.hpp"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
union SDL_Event;
struct ImGuiContext;

namespace pennon_render_gpu {
class Descriptors;
}
namespace pennon_desktop {
class GlobalPreferences;
namespace input {
class DesktopInput;
}
}  // namespace pennon_desktop
namespace pennon_core {
class Player;
}
namespace pennon_player {
class PlayerController;
}

namespace pennon_gui {

class GuiController;
class GuiFontAtlas;
class GuiGlue;
class GuiRenderer;
class MovieViewRenderer;

inline constexpr const char* kSideWindowTitle = "Fight Journal";

// A copy of the context's style (its theme's colours among it); none without a context.
std::optional<ImGuiStyle> gui_style_of(ImGuiContext* context);

// What a side window's event asks of the application.
enum class SideEvent : std::uint8_t {
    Taken,           // the GUI or the side window itself used it
    ToMovie,         // input for the companion's player
    PointerMoved,    // a new pointer position for the companion
    Resized,         // a new non-zero size: the companion's viewport follows
    CloseRequested,  // the close button: the companion's pane is hidden
    Other,
};

class SideWindow {
public:
    // Opens the window at `position` (the system's choice when none) with
    // its surface and GUI on the main window's device set. The error's text
    // for the application's warning.
    static std::expected<std::unique_ptr<SideWindow>, pennon::Error> new_(
        GuiController& main, std::optional<SidePosition> position, pennon_desktop::EventLoopProxy proxy,
        std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences,
        const std::function<void(SDL_Window*)>& set_icon = {});
    ~SideWindow();
    SideWindow(const SideWindow&) = delete;
    SideWindow& operator=(const SideWindow&) = delete;

    // (Re)configures the surface for the current size; true when configured.
    bool configure();
    // One frame for a redraw request: the companion (`companion` in the
    // main window's player list) rendered and drawn, the GUI over it.
    // False when nothing was presented.
    bool render(GuiController& main, pennon_player::PlayerController& players, std::size_t companion,
                double time_since_tick_ms);
    // The side GUI sees the event first, then the window's own state;
    // input for the companion is left to the caller.
    SideEvent handle_event(const SDL_Event& event);

    // The context menu's hook: a new menu at the click point (physical
    // pixels), closing an open one against `player` first.
    void open_context_menu(std::unique_ptr<SideMenu> menu, pennon_core::Player& player, double x, double y);
    void close_context_menu(pennon_core::Player& player);
    bool menu_open() const { return menu_ != nullptr; }
    // Before the companion's right click opens a menu here: the main
    // window's open menu is closed (one menu is open at a time).
    std::function<void()> before_menu;

    // Whether a redraw was asked for since the last call.
    bool take_redraw();
    void request_redraw() { redraw_ = true; }

    SDL_Window* window() const { return window_; }
    std::uint32_t window_id() const;
    std::array<std::uint32_t, 2> size() const { return {width_, height_}; }
    double scale_factor() const;
    bool zero_size() const { return zero_size_; }
    bool occluded() const { return occluded_; }
    bool lost() const { return lost_; }
    bool needs_configuration() const { return needs_configuration_; }
    bool renewal_toggle() const { return renewal_toggle_; }
    pennon_webgpu::PresentMode present_mode() const { return present_mode_; }
    pennon_webgpu::TextureFormat surface_format() const { return surface_format_; }
    const std::array<double, 4>& clear_color() const { return clear_color_; }
    std::array<float, 2> view_share() const { return view_share_; }
    const std::shared_ptr<pennon_render_gpu::Descriptors>& descriptors() const { return descriptors_; }
    std::uint64_t frames_presented() const { return frames_presented_; }
    std::uint32_t renewals() const { return renewals_; }
    // The companion's input in this window (positions over the whole surface).
    pennon_desktop::input::DesktopInput& input() { return *input_; }

private:
    SideWindow() = default;
    void renew(GuiController& main);
    void make_device_parts();
    void write_vertices();
    void set_surface_parts(const pennon_webgpu::SurfaceCapabilities& caps);
    void resized(std::uint32_t width, std::uint32_t height);
    void update_fonts();

    SDL_Window* window_ = nullptr;
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences_;
    pennon_desktop::EventLoopProxy proxy_{std::weak_ptr<pennon_desktop::EventQueue>{}};
    std::unique_ptr<SideMenu> menu_;
    ImGuiContext* gui_context_ = nullptr;
    std::unique_ptr<GuiGlue> glue_;
    std::unique_ptr<GuiRenderer> gui_renderer_;
    // The main GUI's font definitions, built into this context's atlas;
    // none: the toolkit's own font.
    std::optional<GuiFontDefinitions> font_definitions_;
    std::unique_ptr<GuiFontAtlas> font_atlas_;
    std::shared_ptr<pennon_render_gpu::Descriptors> descriptors_;
    std::shared_ptr<pennon_webgpu::Surface> surface_;
    std::shared_ptr<MovieViewRenderer> movie_view_renderer_;
    pennon_webgpu::Buffer write_probe_;
    // The companion's view texture bound on this window's layout.
    pennon_webgpu::BindGroup view_group_;
    pennon_webgpu::Texture view_group_texture_;
    std::unique_ptr<pennon_desktop::input::DesktopInput> input_;
    std::uint32_t width_ = 0, height_ = 0;
    std::array<float, 2> view_share_{1.0f, 1.0f};
    std::array<double, 4> clear_color_{0, 0, 0, 1};
    pennon_webgpu::PresentMode present_mode_ = pennon_webgpu::PresentMode::Fifo;
    pennon_webgpu::TextureFormat surface_format_ = pennon_webgpu::TextureFormat::Rgba8Unorm;
    std::uint64_t surface_generation_ = 0;
    bool needs_configuration_ = true;
    bool lost_ = false;
    bool zero_size_ = false;
    bool occluded_ = false;
    bool renewal_toggle_ = false;
    bool redraw_ = false;
    std::uint64_t frames_presented_ = 0;
    std::uint32_t renewals_ = 0;
};

}  // namespace pennon_gui
