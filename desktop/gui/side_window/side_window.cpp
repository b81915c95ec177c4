// Making the side window, configuring its surface, and what its events change.
#include "desktop/gui/side_window/side_window.hpp"

#include "base/log.hpp"
#include "core/input/context_menu.hpp"
#include "core/player/player.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/fonts/gui_font_atlas.hpp"
#include "desktop/gui/fonts/gui_fonts.hpp"
#include "desktop/gui/graphics/first_picture.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/imgui/gui_glue.hpp"
#include "desktop/gui/imgui/gui_renderer.hpp"
#include "desktop/gui/movie/movie_vertices.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "desktop/gui/side_window/side_context_menu.hpp"
#include "desktop/input/desktop_input.hpp"
#include "render/gpu/device/descriptors.hpp"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "base/try.hpp"

namespace pennon_gui {

using namespace pennon_webgpu;

namespace {
constexpr const char* kSideWindowTarget = "pennon_gui::side_window";

std::array<double, 4> side_clear_color(TextureFormat format) {
    // Red 83 of 255, in linear light for a surface that encodes to sRGB itself.
    return {is_srgb(format) ? 0.08650046203654976 : 83.0 / 255.0, 0.0, 0.0, 1.0};
}

// A negative size becomes 0 instead of wrapping to a huge unsigned value.
std::uint32_t side_dimension(int v) { return static_cast<std::uint32_t>(std::max(v, 0)); }
}  // namespace

std::optional<ImGuiStyle> gui_style_of(ImGuiContext* context) {
    if (context == nullptr) return std::nullopt;
    // ImGui::GetStyle() reads the current context, so the context is switched for the copy and the
    // previous one put back.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    ImGuiStyle style = ImGui::GetStyle();
    ImGui::SetCurrentContext(previous);
    return style;
}

// Builds the parts in the order they depend on each other: window, surface and its format, GUI
// context, input, then the device parts, which need the format, the fonts and the height. An early
// return destroys the half-built object, and the destructor copes with members not yet set.
std::expected<std::unique_ptr<SideWindow>, pennon::Error> SideWindow::new_(
    GuiController& main, std::optional<SidePosition> position, pennon_desktop::EventLoopProxy proxy,
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences,
    const std::function<void(SDL_Window*)>& set_icon) {
    std::unique_ptr<SideWindow> side(new SideWindow);
    side->preferences_ = std::move(preferences);
    side->proxy_ = std::move(proxy);

    // Created hidden, so that it is sized and placed before it shows.
    const int x = position ? position->x : SDL_WINDOWPOS_UNDEFINED;
    const int y = position ? position->y : SDL_WINDOWPOS_UNDEFINED;
    side->window_ = SDL_CreateWindow(kSideWindowTitle, x, y, kSideWindowWidth, kSideWindowHeight,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (side->window_ == nullptr) return std::unexpected(pennon::Error(SDL_GetError()));
    SDL_SetWindowMinimumSize(side->window_, kSideWindowMinSide, kSideWindowMinSide);
    if (set_icon) set_icon(side->window_);

    // The device set is shared with the main window, so that its movie views can be bound here.
    // render() compares this pointer with the main GUI's to notice a replaced device.
    side->descriptors_ = main.descriptors();
    auto& d = *side->descriptors_;
    const auto handle = window_handle(side->window_);
    if (!handle) return std::unexpected(pennon::Error("The window has no X11 handles to draw to"));
    auto surface = Surface::create(d.instance, *handle);
    if (!surface) return std::unexpected(pennon::Error::from(surface.error()));
    side->surface_ = std::make_shared<Surface>(std::move(*surface));
    const SurfaceCapabilities caps = side->surface_->capabilities(d.adapter);
    if (caps.formats.empty()) return std::unexpected(pennon::Error("the GPU can't draw to the window"));
    side->set_surface_parts(caps);
    side->surface_generation_ = main.surface_generation();

    // The GUI: a context of its own with the main GUI's fonts and look.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    const std::optional<ImGuiStyle> main_style = gui_style_of(main.gui_context());
    side->gui_context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(side->gui_context_);
    if (main_style) ImGui::GetStyle() = *main_style;
    ImGui::SetCurrentContext(previous);
    // Without main fonts no atlas is made, and make_device_parts() uploads the toolkit's own font
    // instead.
    if (main.gui_fonts() != nullptr) {
        side->font_definitions_ = main.gui_fonts()->definitions();
        side->font_atlas_ = std::make_unique<GuiFontAtlas>(*side->font_definitions_);
    }
    side->glue_ = std::make_unique<GuiGlue>(side->gui_context_, d.device.limits().max_texture_dimension_2d);
    side->input_ = std::make_unique<pennon_desktop::input::DesktopInput>();
    // The companion's right-click menu is this window's GUI's.
    SideWindow* self = side.get();
    // The hooks hold a raw pointer to this window. It stays valid when the unique_ptr is returned,
    // as the object itself doesn't move, and the window owns the input that the hooks belong to.
    auto& menus = side->input_->context_menus();
    menus.is_open = [self] { return self->menu_ != nullptr; };
    menus.show = [self](pennon_core::Player& player, std::vector<pennon_core::ContextMenuItem> items,
                        pennon_core::PlayerEvent close_event) {
        // The click point: the movie's coordinates are the window's pixels here.
        double x = 0, y = 0;
        // The point is read before close_event is moved into the menu; another kind of event
        // leaves it at 0, 0.
        if (const auto* up = std::get_if<pennon_core::player_event::MouseUp>(&close_event)) {
            x = up->x;
            y = up->y;
        }
        if (self->before_menu) self->before_menu();
        self->open_context_menu(
            std::make_unique<SideContextMenu>(ContextMenu(std::move(items), std::move(close_event))), player, x, y);
    };

    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(side->window_, &w, &h);
    side->width_ = side_dimension(w);
    side->height_ = side_dimension(h);
    side->zero_size_ = side->width_ == 0 || side->height_ == 0;
    side->make_device_parts();
    side->needs_configuration_ = true;
    // Starting at zero size is no error: the window stays marked for configuration until it gets a
    // real size.
    if (!side->zero_size_ && !side->configure())
        return std::unexpected(pennon::Error("the GPU can't draw to the window"));
    SDL_ShowWindow(side->window_);
    side->redraw_ = true;
    return side;
}

// Releases in order of dependence: the GUI's renderer and glue before the context they work with,
// and the surface before the SDL window it draws to. The pointers are checked because new_() may
// have failed before setting them.
SideWindow::~SideWindow() {
    if (descriptors_) descriptors_->sync_submits();
    gui_renderer_.reset();
    glue_.reset();
    if (gui_context_ != nullptr) ImGui::DestroyContext(gui_context_);
    movie_view_renderer_.reset();
    surface_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

// Without a preferred format the present one stays. The clear colour follows from the format, so
// it is set second: 83 / 255 is about 0.325 for a plain format, and about 0.0865 for an sRGB one,
// which the surface encodes back to the same red.
void SideWindow::set_surface_parts(const SurfaceCapabilities& caps) {
    if (const auto format = preferred_surface_format(caps)) surface_format_ = *format;
    clear_color_ = side_clear_color(surface_format_);
    present_mode_ = pennon_gui::present_mode(caps.present_modes);
}

// The GUI renderer, write probe and movie-view renderer on the device set in use.
void SideWindow::make_device_parts() {
    auto& d = *descriptors_;
    gui_renderer_ = std::make_unique<GuiRenderer>(d.device, surface_format_);
    write_probe_ = d.device.create_buffer({"side window write probe", 4, BufferCopyDst, false});
    movie_view_renderer_ = MovieViewRenderer::new_(d.device, surface_format_, 0, height_, scale_factor());
    // The old bind group belongs to the former renderer's layout; with both cleared, render()
    // binds the view again.
    view_group_ = {};
    view_group_texture_ = {};
    // With an atlas, update_fonts() uploads the font texture while a frame is made. The toolkit's
    // own font has no such step, so it is uploaded here.
    if (!font_atlas_) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(gui_context_);
        gui_renderer_->update_font_texture(d.device, d.queue, *ImGui::GetIO().Fonts);
        ImGui::SetCurrentContext(previous);
    }
}

double SideWindow::scale_factor() const {
    // X11 windows are measured in physical pixels.
    return 1.0;
}

std::uint32_t SideWindow::window_id() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

// Reads and clears the request together, so several requests between two calls give one frame.
bool SideWindow::take_redraw() {
    const bool asked = redraw_;
    redraw_ = false;
    return asked;
}

// The vertices depend on height_ and view_share_, so they are written again after either changes:
// by configure() for a new size and by render() for a new share.
void SideWindow::write_vertices() {
    // The side window draws the beside triangle over its whole surface.
    const auto vertices = movie_vertices(0, height_, scale_factor(), {}, {view_share_[0], view_share_[1]});
    movie_view_renderer_->write_vertices(descriptors_->queue, vertices);
}

// Tries the chosen present mode, then Fifo. After a failure needs_configuration_ is set, so
// render() tries again at its next frame; a lost window is refused at once.
bool SideWindow::configure() {
    if (lost_) return false;
    auto& d = *descriptors_;
    d.sync_submits();
    auto configured = configure_surface(d.device, *surface_, surface_format_, present_mode_, width_, height_);
    if (!configured && present_mode_ != PresentMode::Fifo) {
        // A mode that FIFO fixes stays FIFO for the window's life.
        if (configure_surface(d.device, *surface_, surface_format_, PresentMode::Fifo, width_, height_)) {
            present_mode_ = PresentMode::Fifo;
            // Turns the failure into a success, so that the warning below is skipped.
            configured = {};
        }
    }
    if (!configured) {
        PENNON_WARN(kSideWindowTarget, "Couldn't configure the surface of the movie's own window: {}",
                    configured.error());
        needs_configuration_ = true;
        return false;
    }
    needs_configuration_ = false;
    write_vertices();
    return true;
}

// A zero size sets just the flag and keeps the last real width_ and height_, since a surface can't
// be configured with zero. If configure() fails here, the redraw asked for lets render() try it
// again.
void SideWindow::resized(std::uint32_t width, std::uint32_t height) {
    zero_size_ = width == 0 || height == 0;
    if (zero_size_) return;
    width_ = width;
    height_ = height;
    configure();
    redraw_ = true;
}

// Turns one SDL event into what the caller has to do. The GUI's answer counts only while a menu is
// open; without one, the event goes straight on to the switch.
SideEvent SideWindow::handle_event(const SDL_Event& event) {
    const auto answer = glue_->on_event(event);
    if (menu_) {
        // Noted before the returns below, since an event the GUI consumed can still change what it
        // draws.
        if (answer.repaint) redraw_ = true;
        if (answer.consumed) return SideEvent::Taken;
        // The menu's window keeps the mouse's buttons to itself.
        if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) return SideEvent::Taken;
    } else {
        // Nothing of it is kept for a menu that opens later.
        (void)glue_->take_input(width_, height_, static_cast<float>(scale_factor()));
    }
    switch (event.type) {
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: {
                    // The event's size is in window coordinates; the surface's in pixels.
                    int w = event.window.data1, h = event.window.data2;
                    // At two pixels per coordinate, a 500 by 700 event gives 1000 by 1400 here. A
                    // zero in the event skips the query and reaches resized() as it is, which
                    // stops drawing.
                    if (w > 0 && h > 0) SDL_GetWindowSizeInPixels(window_, &w, &h);
                    resized(side_dimension(w), side_dimension(h));
                    return zero_size_ ? SideEvent::Taken : SideEvent::Resized;
                }
                // The size is kept while minimized; the restored event asks SDL for it again and
                // configures the surface even if it is unchanged.
                case SDL_WINDOWEVENT_MINIMIZED: zero_size_ = true; return SideEvent::Taken;
                case SDL_WINDOWEVENT_RESTORED: {
                    int w = 0, h = 0;
                    SDL_GetWindowSizeInPixels(window_, &w, &h);
                    resized(side_dimension(w), side_dimension(h));
                    return zero_size_ ? SideEvent::Taken : SideEvent::Resized;
                }
                case SDL_WINDOWEVENT_HIDDEN: occluded_ = true; return SideEvent::Taken;
                case SDL_WINDOWEVENT_SHOWN:
                // Ends the pause that the hidden event began in render(), and asks for the frame
                // missed meanwhile.
                case SDL_WINDOWEVENT_EXPOSED:
                    occluded_ = false;
                    redraw_ = true;
                    return SideEvent::Taken;
                case SDL_WINDOWEVENT_CLOSE: return SideEvent::CloseRequested;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_ENTER:
                case SDL_WINDOWEVENT_LEAVE: return SideEvent::ToMovie;
                default: return SideEvent::Other;
            }
        case SDL_MOUSEMOTION: return menu_ ? SideEvent::Taken : SideEvent::PointerMoved;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        // Mouse buttons get this far only without a menu; keys and the wheel also do when an open
        // menu's GUI didn't consume them.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: return SideEvent::ToMovie;
        default: return SideEvent::Other;
    }
}

void SideWindow::open_context_menu(std::unique_ptr<SideMenu> menu, pennon_core::Player& player, double x, double y) {
    // The old menu's close event has to reach the player before the menu is replaced; assigning
    // over menu_ would drop it.
    close_context_menu(player);
    // The GUI starts from the click point.
    SDL_Event move{};
    // While no menu was open, handle_event() threw the GUI's input away, so the GUI may not know
    // where the pointer is. This made-up motion tells it before the menu's first frame.
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = window_id();
    move.motion.x = static_cast<int>(std::lround(x / scale_factor()));
    move.motion.y = static_cast<int>(std::lround(y / scale_factor()));
    (void)glue_->on_event(move);
    menu_ = std::move(menu);
    redraw_ = true;
}

void SideWindow::close_context_menu(pennon_core::Player& player) {
    if (!menu_) return;
    // menu_ is emptied before the player gets the close event, so the is_open hook already answers
    // no during that call. The local pointer keeps the menu alive for the question that follows.
    auto menu = std::move(menu_);
    player.handle_event(menu->close_event());
    // After a movie item was chosen the custom items stay, as render() runs the callback next and
    // then clears them itself.
    if (!menu->item_chosen()) player.clear_custom_menu_items();
    redraw_ = true;
}

}  // namespace pennon_gui
