/*
 * Builds the objects that draw the main window, routes SDL events between the GUI and the players,
 * and keeps the surface in step with the window. new_ sets up the graphics and passes them to the
 * constructor, which makes the GUI context, the renderers and the GUI root in dependency order. A
 * size event runs through resize, reconfigure_surface and update_movie_view_resolution. Two sizes
 * are kept apart on the way: asked_size_ is what the window wants, size_ what the surface really
 * took, and positions and vertices are worked out from size_.
 */
#include "desktop/gui/controller/gui_controller.hpp"

#include "base/log.hpp"
#include "base/switches.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/controller/pointer_over_gui.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/fonts/gui_fonts.hpp"
#include "desktop/gui/graphics/api_names.hpp"
#include "desktop/gui/graphics/first_picture.hpp"
#include "desktop/gui/graphics/graphics_setup.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/imgui/gui_glue.hpp"
#include "desktop/gui/imgui/gui_renderer.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "desktop/gui/picker/window_picker.hpp"
#include "desktop/gui/theme/gui_theme.hpp"
#include "desktop/gui/theme/portal_window.hpp"
#include "platform/memory.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/sample_counts.hpp"

// The about window's logo, handed to each GUI renderer made here.
#include "desktop/gui/dialogs/about_logo.hpp"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "base/try.hpp"

namespace pennon_gui {

using namespace pennon_webgpu;

namespace {
constexpr const char* kControllerTarget = "pennon_gui::controller";
}

// Without `start` the preferences are dereferenced here, so they must not be null, though the
// constructors accept none. A window without a usable handle fails before any thread or device is
// started.
std::expected<std::unique_ptr<GuiController>, pennon::Error> GuiController::new_(
    SDL_Window* window, pennon_desktop::EventLoopProxy proxy,
    std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences,
    const std::function<std::unique_ptr<GuiFonts>()>& gui_fonts, std::unique_ptr<GraphicsStart> start) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const auto handle = window_handle(window);
    if (!handle) return std::unexpected(pennon::Error("The window has no X11 handles to draw to"));
    // The about window's logo is decoded while the device is made; the
    // controller uploads it (and waits for it, should it still be decoding).
    auto logo = std::async(std::launch::async, [] { (void)about_logo(); });
    const auto width = static_cast<std::uint32_t>(std::max(w, 0)), height = static_cast<std::uint32_t>(std::max(h, 0));
    auto setup = start ? set_up_graphics(std::move(*start), *handle, width, height)
                       : set_up_graphics(*handle, *preferences, width, height);
    PENNON_TRY_VOID(setup);
    Graphics graphics{
        TryDrew{std::move(setup->descriptors), std::move(setup->surface), setup->present_mode, setup->surface_format},
        PendingTrial{std::move(setup->backend_trials), std::move(setup->trial), setup->first_frame_at,
                     std::move(setup->api_name), setup->in_place_of_held}};
    // `gui_fonts` is called only now, as an argument, so its work can overlap the graphics set-up.
    // The logo's future is destroyed after the controller is built, and a future from std::async
    // waits in its destructor; an early return with an error waits for the decoding too.
    return std::make_unique<GuiController>(window, std::move(proxy), std::move(preferences), std::move(graphics),
                                           gui_fonts ? gui_fonts() : nullptr);
}

// `preferences` is copied rather than moved into the other constructor: the fonts argument reads
// the language from it, and the order in which arguments are evaluated isn't fixed.
GuiController::GuiController(SDL_Window* window, pennon_desktop::EventLoopProxy proxy,
                             std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences, Graphics graphics,
                             const pennon_frontend::SystemFonts* system_fonts)
    : GuiController(window, std::move(proxy), preferences, std::move(graphics),
                    system_fonts
                        ? std::make_unique<GuiFonts>(*system_fonts, preferences ? preferences->language()
                                                                                : pennon_desktop::LanguageIdentifier{})
                        : nullptr) {}

// menu_bar_hidden_ reads the member preferences_ because the parameter has been moved from by
// then. This relies on preferences_ being declared before it in the class, since members are
// initialised in declaration order.
GuiController::GuiController(SDL_Window* window, pennon_desktop::EventLoopProxy proxy,
                             std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences, Graphics graphics,
                             std::unique_ptr<GuiFonts> gui_fonts)
    : created_at(pennon_platform::now()),
      window_(window),
      preferences_(std::move(preferences)),
      descriptors_(std::move(graphics.drew.descriptors)),
      surface_(std::move(graphics.drew.surface)),
      surface_format_(graphics.drew.surface_format),
      asked_present_mode_(graphics.drew.present_mode),
      present_mode_(graphics.drew.present_mode),
      menu_bar_hidden_(preferences_ && preferences_->cli().no_gui),
      pending_trial_(std::move(graphics.pending_trial)) {
    int w = 0, h = 0;
    if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
    size_ = {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
    // A window with a zero side, or no window at all, starts with its surface counted as
    // unconfigured. The constructor then skips its own reconfiguration, and the first resize to a
    // real size can't take the same-size shortcut.
    surface_unconfigured_ = size_[0] == 0 || size_[1] == 0;
    asked_size_ = size_;

    auto& d = *descriptors_;
    // The GUI draws with the fonts' own atlas: one baked ahead is only uploaded.
    gui_fonts_ = std::move(gui_fonts);
    // Remembered so that the context in use before this set-up is made current again after it.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // The context only borrows an atlas given to it, so gui_fonts_ must outlive the context. The
    // destructor keeps to that by destroying the context in its body, before the members go.
    gui_context_ = ImGui::CreateContext(gui_fonts_ ? &gui_fonts_->own_atlas() : nullptr);
    // The saved theme before the first frame; the system's look from the desktop portal.
    if (preferences_) {
        theme_window_ = std::make_shared<PortalThemeWindow>([this] {
            if (request_redraw) request_redraw();
        });
        theme_controller_ = std::make_unique<GuiTheme>(theme_window_, *preferences_);
    }
    gui_glue_ = std::make_unique<GuiGlue>(gui_context_, d.device.limits().max_texture_dimension_2d);
    // No tabs yet: the band is the menu bar's.
    choose_view_format();
    // The band's state is written out because band() reads gui_, which doesn't exist yet.
    // view_format_ has to be chosen before this call, which passes it on.
    movie_view_renderer_ =
        MovieViewRenderer::new_(d.device, surface_format_, logical_band({is_fullscreen, menu_bar_hidden_, false}),
                                size_[1], scale_factor(), view_format_);
    gui_renderer_ = std::make_unique<GuiRenderer>(d.device, surface_format_);
    gui_textures_->bind(gui_renderer_.get(), d.device, d.queue);
    upload_about_logo(*gui_renderer_, d.device, d.queue);
    // ImGui::GetIO needs a current context. Only the toolkit's own font is uploaded here; with
    // gui_fonts_, prepare_frame uploads the atlas when the fonts report that it's needed.
    ImGui::SetCurrentContext(gui_context_);
    if (!gui_fonts_) gui_renderer_->update_font_texture(d.device, d.queue, *ImGui::GetIO().Fonts);
    ImGui::SetCurrentContext(previous);
    write_probe_ = d.device.create_buffer({"GUI write probe", 4, BufferCopyDst, false});
    if (preferences_) d.set_softer_edges(preferences_->softer_edges());
    if (preferences_ && preferences_->graphics_power_preference() == pennon_desktop::PowerPreference::Low)
        power_preference_ = PowerPreference::LowPower;

    // An old cache of textures goes, in the background, whatever happens to it.
    if (preferences_ && preferences_->cli().cache_directory.is_absolute()) {
        // The folder is deleted with everything in it, so the path must be absolute: an empty or
        // relative one would resolve against the working directory.
        auto old = preferences_->cli().cache_directory / "textures";
        // The thread owns its path and touches nothing of the controller, so it may outlive it.
        // The error_code overload matters because a filesystem error thrown out of a thread would
        // end the program.
        std::thread([old = std::move(old)] {
            std::error_code ignored;
            std::filesystem::remove_all(old, ignored);
        }).detach();
    }
    // Multisampling fits the machine's memory and its largest display.
    pennon_render_gpu::FrontendRecord record;
    record.system_memory = pennon_platform::physical_memory();
    record.screen = largest_display();
    d.fit_multisampling(record);

    const char* background = pennon::read_switch("PENNON_BACKGROUND_PIPELINES");
    // Background pipelines are on unless the switch is exactly "0"; unset, empty or "00" leaves
    // them on.
    d.background_pipelines.store(background == nullptr || std::string_view(background) != "0");

    // Made before gui_ because the next line moves `proxy` away.
    auto picker = window_file_picker(window_, proxy, preferences_);
    gui_ = std::make_unique<PennonGui>(std::move(proxy), preferences_);
    gui_->set_gui_textures(gui_textures_);
    gui_->dialogs().picker = std::move(picker);
    // The window outlives its controller, and so the dialogs.
    gui_->dialogs().window = [window = window_]() -> const void* { return window; };

    // The APIs held back for this driver are held in the replacement ladder too.
    std::vector<Api> held;
    if (pending_trial_) held = held_backends(pending_trial_->backend_trials.driver_held());
    replacements = Replacements::for_this_system(std::move(held));
    // The first picture's surface takes no copies yet.
    if (views_copied_ && !surface_unconfigured_) reconfigure_surface();
    // After the surface's configuration, which waits for the device to be idle: the compiles go on while
    // the movie loads.
    warm_window_draws();
}

// Displays whose mode can't be read, or has no area, are passed over. SDL reports a failed count
// as a negative number, so the loop doesn't run and the answer is none.
std::optional<std::pair<std::uint32_t, std::uint32_t>> largest_display() {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> best;
    std::uint64_t best_area = 0;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
        const auto w = static_cast<std::uint32_t>(mode.w), h = static_cast<std::uint32_t>(mode.h);
        // One side is widened before multiplying, as a 32-bit product could wrap: 65536 x 65536
        // would come out as 0.
        const std::uint64_t area = std::uint64_t{w} * h;
        // A later display wins a tie.
        if (area >= best_area) {
            best_area = area;
            best = std::pair{w, h};
        }
    }
    return best;
}

// The order matters. gui_textures_ is shared with gui_, which is still alive here, so it must let
// go of the renderer before the renderer is destroyed. The glue was made on the context and goes
// before it.
GuiController::~GuiController() {
    theme_controller_.reset();
    gui_textures_->bind(nullptr, {}, {});
    gui_renderer_.reset();
    gui_glue_.reset();
    if (gui_context_ != nullptr) ImGui::DestroyContext(gui_context_);
}

// The tab names and menu captions are noted before prepare runs, so that it knows their text when
// it decides on this frame's fonts; when it answers true the texture is uploaded again. The
// context is left current for the caller. Without gui_fonts_ the texture from the constructor
// stays in use.
void GuiController::prepare_frame() {
    ImGui::SetCurrentContext(gui_context_);
    if (theme_controller_) theme_controller_->apply_to(ImGui::GetStyle());
    if (!gui_fonts_) return;
    for (const auto& name : gui_->movie_tab_names)
        if (name) gui_fonts_->note_text(*name);
    if (gui_->context_menu)
        for (const auto& item : gui_->context_menu->menu.items()) gui_fonts_->note_text(item.caption);
    const auto language = preferences_ ? preferences_->language() : pennon_desktop::LanguageIdentifier{};
    if (gui_fonts_->prepare(*ImGui::GetIO().Fonts, language))
        gui_renderer_->update_font_texture(descriptors_->device, descriptors_->queue, *ImGui::GetIO().Fonts);
}

double GuiController::scale_factor() const {
    // X11 windows are measured in physical pixels.
    return 1.0;
}

bool GuiController::window_fullscreen() const {
    // SDL's desktop full screen contains the SDL_WINDOW_FULLSCREEN bit, so this test covers both
    // kinds of full screen.
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Uses the stored is_fullscreen, which resize brings up to date, not the window's live flag. The
// tabs are looked up at each call, so height_offset changes as soon as the first tab appears,
// while the movie's vertices follow only at the next update_movie_view_resolution.
BandState GuiController::band() const { return {is_fullscreen, menu_bar_hidden_, !gui_->movie_tab_names.empty()}; }

double GuiController::height_offset() const { return pennon_gui::height_offset(band(), scale_factor()); }

// Any `movie` other than 0 selects the beside placement. With a band of 24 and a y factor of 2,
// window y 100 becomes (100 - 24) * 2 = 152; a point inside the band comes out negative.
std::pair<double, double> GuiController::window_to_movie_position(int movie, double x, double y) const {
    return pennon_gui::window_to_movie_position(movie == 0 ? main_placement : beside_placement, size_[0], size_[1],
                                                height_offset(), x, y);
}

// Pointer moves leave two flags behind, pointer_over_gui_ and pointer_over_band_, and later clicks
// and wheel turns are judged by them. Moves and other events answer with what the toolkit
// consumed.
bool GuiController::handle_event(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED)) {
        // The window's size now, not the event's: a burst of resizes (full
        // screen) brings sizes the window no longer has, and the surface
        // takes the window's own size whatever it is asked.
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        resize(static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0)));
        return gui_glue_->on_event(event).consumed;
    }
    // Tab always goes to the movie.
    if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == SDLK_TAB) return false;
    const auto answer = gui_glue_->on_event(event);
    if (event.type == SDL_MOUSEMOTION) {
        const double x = event.motion.x, y = event.motion.y;
        const float points = static_cast<float>(scale_factor());
        PointerMove move{x,
                         y,
                         height_offset(),
                         gui_uses_pointer(gui_context_),
                         gui_layer_at(gui_context_, static_cast<float>(x) / points, static_cast<float>(y) / points),
                         answer.repaint};
        // The previous flag goes in with the new position, and the toolkit's own repaint wish
        // travels in `move`, so moved.redraw is the only thing asked about on this path.
        const auto moved = pointer_moved(move, pointer_over_gui_);
        pointer_over_gui_ = moved.over_gui;
        // With a band of 24, y 23 is in the band and y 24 is the movie's first row.
        pointer_over_band_ = height_offset() > y;
        if (moved.redraw && request_redraw) request_redraw();
        return answer.consumed;
    }
    if (answer.repaint && request_redraw) request_redraw();
    const bool button = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
    // A button event carries its own position, so the flag is refreshed from it. A wheel event's x
    // and y are scroll amounts, so it uses the flag from the last move or click.
    if (button) pointer_over_band_ = height_offset() > event.button.y;
    if (button || event.type == SDL_MOUSEWHEEL)
        return gui_takes_button(answer.consumed, pointer_over_gui_, gui_popup_open(gui_context_), pointer_over_band_);
    return answer.consumed;
}

void GuiController::resize(std::uint32_t width, std::uint32_t height) {
    descriptors_->sync_submits();
    const bool fullscreen = window_fullscreen();
    // Noted before the zero-size return below, so a full-screen change that arrives with no size
    // isn't lost. previous_size takes size_ before it is overwritten.
    if (fullscreen != is_fullscreen) {
        is_fullscreen = fullscreen;
        fullscreen_change = FullscreenChange{size_, 0};
    }
    // A minimised window keeps its surface.
    if (width == 0 || height == 0) return;
    // The window shown at the size its surface has (its first show among
    // them) keeps the swap chain: making it anew costs a few milliseconds.
    if (!fullscreen_change && !surface_unconfigured_ && asked_size_[0] == width && asked_size_[1] == height) return;
    // While fullscreen_change is set, even an unchanged size gets here. If a 1280x720 window goes
    // full screen and first reports 1280x720, then 1920x1080, the surface is configured both times
    // and the count reaches 2.
    asked_size_ = {width, height};
    size_ = asked_size_;
    // A new size starts the count of drawings at a held size afresh.
    held_frames_ = 0;
    reconfigure_surface();
    if (fullscreen_change) ++fullscreen_change->configurations;
}

// Copying needs three things together: a software adapter, views in the surface's own format, and
// a surface that accepts copies. Without an adapter or surface the usages are 0, which rules it
// out. The surface must be configured again when views_copied_ changes, because
// reconfigure_surface turns it into the usage flag.
void GuiController::choose_view_format() {
    const auto& d = *descriptors_;
    const bool software = d.adapter && d.adapter.info().device_type == DeviceType::Cpu;
    const std::uint32_t usages = d.adapter && surface_ ? surface_->capabilities(d.adapter).usages : 0;
    view_format_ = copied_view_format(surface_format_, software, usages);
    views_copied_ = software && view_format_ == surface_format_ && (usages & TextureCopyDst) != 0;
}

// Tries the asked present mode first and FIFO second, unless FIFO was the one asked.
// asked_present_mode_ is left alone by the fallback, so each later call tries the preferred mode
// again, and present_mode_ tells which one is in force.
void GuiController::reconfigure_surface() {
    auto& d = *descriptors_;
    d.sync_submits();
    const std::uint32_t extra_usage = views_copied_ ? std::uint32_t{TextureCopyDst} : 0u;
    auto configured = configure_surface(d.device, *surface_, surface_format_, asked_present_mode_, asked_size_[0],
                                        asked_size_[1], extra_usage);
    if (configured) {
        present_mode_ = asked_present_mode_;
        surface_unconfigured_ = false;
    } else if (asked_present_mode_ != PresentMode::Fifo) {
        // The modes are equal only until the fallback takes hold, so a run of resizes under FIFO
        // logs this once; a success with the asked mode makes the warning possible again.
        if (asked_present_mode_ == present_mode_)
            PENNON_WARN(kControllerTarget, "Couldn't configure the surface, trying FIFO: {}", configured.error());
        configured = configure_surface(d.device, *surface_, surface_format_, PresentMode::Fifo, asked_size_[0],
                                       asked_size_[1], extra_usage);
        if (configured) {
            present_mode_ = PresentMode::Fifo;
            surface_unconfigured_ = false;
        }
    }
    if (!configured) {
        // Tested before the flag is set, so repeated failures are logged once. While the flag is
        // set, resize doesn't skip an unchanged size and so tries again.
        if (!surface_unconfigured_)
            PENNON_WARN(kControllerTarget, "Couldn't configure the surface: {}", configured.error());
        surface_unconfigured_ = true;
    } else if (const auto took = surface_->size(); took[0] > 0 && took[1] > 0) {
        // The surface takes the window's own size, which may lag behind the size the window says it
        // has (X11 lands a full screen's resize after the event that told it): the GUI draws within
        // the surface, and the surface is made again until it has the size asked.
        if (took != asked_size_ && !held_size_said_) {
            held_size_said_ = true;
            PENNON_INFO(kControllerTarget,
                        "The window's surface has {}x{} where {}x{} was asked; drawn at the surface's size and "
                        "made again until it has the window's",
                        took[0], took[1], asked_size_[0], asked_size_[1]);
        }
        // If 1920x1080 was asked and the surface took 1280x720, size_ becomes 1280x720 and
        // asked_size_ stays, which leaves the mismatch visible to later code. A surface that
        // reports a zero side doesn't change size_.
        size_ = took;
    }
    update_movie_view_resolution();
}

// The vertices depend on the band, the surface's height, the scale and the texture shares, so this
// has to run again after any of them changes. reconfigure_surface ends with it even when
// configuring failed.
void GuiController::update_movie_view_resolution() {
    const auto vertices =
        movie_vertices(logical_band(band()), size_[1], scale_factor(), {texture_shares_[0], texture_shares_[1]},
                       {texture_shares_[2], texture_shares_[3]});
    movie_view_renderer_->write_vertices(descriptors_->queue, vertices);
    ++movie_quad_writes_;
}

void GuiController::set_ime_allowed(bool allowed) {
    if (allowed) SDL_StartTextInput();
    else SDL_StopTextInput();
}

// The area is in the main movie's coordinates, whichever movie has the focus. SDL_Rect holds
// signed ints, so a width of 3000000000 is cut to 2147483647 instead of turning negative.
void GuiController::set_ime_cursor_area(double x, double y, double width, double height) {
    const auto area = ime_cursor_area(main_placement, size_[0], size_[1], height_offset(), x, y, width, height);
    SDL_Rect rect{area.x, area.y, static_cast<int>(std::min<std::uint32_t>(area.width, INT32_MAX)),
                  static_cast<int>(std::min<std::uint32_t>(area.height, INT32_MAX))};
    SDL_SetTextInputRect(&rect);
}

}  // namespace pennon_gui
