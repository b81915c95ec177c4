// SideWindow::render: one frame of the companion's own window, the movie's
// view over the whole surface and the side GUI (its context menu) on top.
#include "base/log.hpp"
#include "core/player/player.hpp"
#include "desktop/global_preferences.hpp"
#include "desktop/gui/composition/movie_cursor.hpp"
#include "desktop/gui/composition/write_probe.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/fonts/gui_font_atlas.hpp"
#include "desktop/gui/imgui/gui_cursor.hpp"
#include "desktop/gui/imgui/gui_glue.hpp"
#include "desktop/gui/imgui/gui_renderer.hpp"
#include "desktop/gui/movie/fit_view.hpp"
#include "desktop/gui/movie/movie_view.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/gui/side_window/side_window.hpp"
#include "desktop/player/controller.hpp"
#include "render/gpu/device/descriptors.hpp"

#include <imgui.h>

#include <cstring>

namespace pennon_gui {

using namespace pennon_webgpu;

namespace {
constexpr const char* kSideRenderTarget = "pennon_gui::side_window";

// The share of the view's texture that holds the drawn picture.
std::array<float, 2> side_view_share(const MovieFrame& frame) {
    // The picture may fill just part of its texture: 500 by 700 drawn in 1000 by 1000 gives 0.5
    // and 0.7. With no view or an empty one the share is 1, which also avoids a division by zero.
    if (frame.view == nullptr || frame.view->width() == 0 || frame.view->height() == 0) return {1.0f, 1.0f};
    return {static_cast<float>(frame.drawn_width) / static_cast<float>(frame.view->width()),
            static_cast<float>(frame.drawn_height) / static_cast<float>(frame.view->height())};
}

// A view smaller than the companion's drawn size is made again at that size
// (the side window may be larger than the main window the view was made for).
bool side_styles_differ(const ImGuiStyle& a, const ImGuiStyle& b) {
    // Only the colours decide, though the caller then copies the whole style.
    return std::memcmp(a.Colors, b.Colors, sizeof(a.Colors)) != 0;
}
}  // namespace

void SideWindow::update_fonts() {
    // Works on the current ImGui context, so render() calls it with this window's context set. It
    // comes before NewFrame(), after which ImGui locks the atlas.
    if (!font_atlas_) return;
    if (font_atlas_->prepare(*ImGui::GetIO().Fonts))
        gui_renderer_->update_font_texture(descriptors_->device, descriptors_->queue, *ImGui::GetIO().Fonts);
}

// The movie is rendered first, then the device set and surface are brought up to date, the GUI is
// built, and both are drawn in one pass. A false return can come between these steps; where
// another try is needed soon, redraw_ is set.
bool SideWindow::render(GuiController& main, pennon_player::PlayerController& players, std::size_t companion,
                        double time_since_tick_ms) {
    if (zero_size_ || occluded_ || companion >= players.players().size()) return false;
    std::vector<pennon_player::ActivePlayer*> all;
    for (const auto& p : players.players()) all.push_back(p.get());
    // This comes before the companion is locked below, and the replacement is given the whole
    // player list, the companion included.
    if (main.device_lost()) {
        const bool replaced = main.replace_lost_device(all);
        if (main.request_redraw) main.request_redraw();
        if (!replaced) return false;
    }

    auto& active = *players.players()[companion];
    auto lock = active.lock();
    auto& player = active.player();
    // A new device set: the companion's view there is new and empty.
    if (descriptors_ != main.descriptors()) player.ask_render();
    if (player.needs_render() || player.needs_interpolated_render()) {
        // The view takes the companion's viewport first, so that a new size
        // is drawn at that size.
        (void)main.movie_targets().frame(companion, active);
        if (MovieTarget* target = main.movie_targets().at(companion)) fit_movie_view(target->presenter);
        player.render_at(time_since_tick_ms);
    }
    descriptors_->sync_submits();

    // Comparing the pointers catches a new device set whether it was made above or earlier by the
    // main window.
    if (descriptors_ != main.descriptors()) renew(main);
    if (lost_) return false;
    if (needs_configuration_ && !configure()) return false;

    auto frame = surface_->get_current_texture();
    switch (frame.status) {
        case SurfaceStatus::Good:
        case SurfaceStatus::Suboptimal: break;
        case SurfaceStatus::Timeout:
        case SurfaceStatus::Occluded: return false;
        // These states need the surface configured again, so this frame is given up and another
        // one asked for. The two states above just skip the frame.
        case SurfaceStatus::Outdated:
        case SurfaceStatus::Lost:
        case SurfaceStatus::Invalid:
            configure();
            redraw_ = true;
            return false;
    }

    const std::optional<ImGuiStyle> main_style = gui_style_of(main.gui_context());
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(gui_context_);
    // The main GUI's look, when it changed.
    if (main_style && side_styles_differ(*main_style, ImGui::GetStyle())) ImGui::GetStyle() = *main_style;
    update_fonts();
    const float ppp = static_cast<float>(scale_factor());
    auto input = glue_->take_input(width_, height_, ppp);
    glue_->begin_frame(input);
    ImGui::NewFrame();
    if (menu_) {
        SideMenuFrame menu_frame;
        menu_frame.context = gui_context_;
        menu_frame.proxy = &proxy_;
        menu_frame.fullscreen = player.is_fullscreen();
        menu_frame.smooth_motion = active.options().frame_interpolation;
        // Without preferences the language and these two flags keep their defaults.
        if (preferences_) {
            menu_frame.language = preferences_->language();
            menu_frame.auto_scale = preferences_->auto_scale();
            menu_frame.softer_edges = preferences_->softer_edges();
        }
        SideMenu& menu = *menu_;
        const bool open = menu.show(menu_frame);
        // The choice is taken while the menu still exists, as close_context_menu() destroys it.
        // The callback runs after that, when the player has had its close event.
        const std::optional<std::size_t> item = menu.take_item_to_run();
        if (!open) close_context_menu(player);
        if (item) {
            player.run_context_menu_callback(*item);
            player.clear_custom_menu_items();
        }
    }
    if (glue_->requests().repaint) redraw_ = true;

    GuiCursor cursor = cursor_from_toolkit(ImGui::GetMouseCursor());
    // Where the GUI doesn't want the mouse, the movie's cursor wins; if the movie names none, the
    // GUI's stays.
    if (!ImGui::GetIO().WantCaptureMouse) cursor = movie_cursor(player.ui()).value_or(cursor);
    ImGui::Render();
    const ImDrawData& draw_data = *ImGui::GetDrawData();
    glue_->handle_platform_output(window_);
    // SDL has one cursor for the whole application, so it is left alone while the pointer is in
    // another window.
    if (SDL_GetMouseFocus() == window_) show_cursor(cursor);
    // The draw data belongs to this window's context and stays valid until its next NewFrame(), so
    // the previous context can return before it is drawn.
    ImGui::SetCurrentContext(previous);

    auto& d = *descriptors_;
    // Returning here leaves no ImGui frame open, since Render() has already ended it.
    if (!write_probe::can_draw(d, write_probe_, [this] { redraw_ = true; })) return false;

    auto encoder = d.device.create_command_encoder("side window encoder");
    gui_renderer_->update_buffers(d.device, d.queue, draw_data);
    const auto movie = main.movie_targets().frame(companion, active);
    if (movie) {
        const auto share = side_view_share(*movie);
        // The share is part of the vertices, so they are written again when it changes, ahead of
        // the submit that draws with them.
        if (share != view_share_) {
            view_share_ = share;
            write_vertices();
        }
    }
    {
        RenderPassDescriptor desc;
        desc.label = "side window";
        desc.color_attachments.push_back({frame.texture,
                                          nullptr,
                                          LoadOp::Clear,
                                          {clear_color_[0], clear_color_[1], clear_color_[2], clear_color_[3]},
                                          true});
        auto pass = encoder.begin_render_pass(desc);
        if (movie && movie->view != nullptr) {
            // The view's own bind group is on the main window's layout: the
            // side window binds its texture on its own.
            if (!view_group_ || !(view_group_texture_ == movie->view->texture())) {
                const BindGroupEntry entries[2] = {
                    {.binding = 0, .texture = movie->view->texture()},
                    {.binding = 1, .sampler = movie_view_renderer_->sampler()},
                };
                view_group_ = d.device.create_bind_group(movie_view_renderer_->bind_group_layout(), entries);
                view_group_texture_ = movie->view->texture();
            }
            pass.set_viewport(0, 0, width_, height_);
            pass.set_pipeline(movie_view_renderer_->pipeline());
            pass.set_bind_group(0, view_group_);
            pass.set_vertex_buffer(0, movie_view_renderer_->vertex_buffer());
            // Three vertices from index 3 are the buffer's second triangle, the beside one that
            // write_vertices() stretches over this surface; vertices 0 to 2 aren't used here.
            pass.draw(3, 1, 3);
        }
        // Drawn last in the same pass, so that the menu lies over the movie.
        gui_renderer_->render(pass, draw_data);
        pass.end();
    }
    d.gave(3);
    d.queue.submit({encoder.finish()});
    // Presenting has to follow the submit that draws into the frame's texture. The count below
    // grows only for frames that got this far.
    surface_->present();
    ++frames_presented_;
    PENNON_TRACE(kSideRenderTarget, "Side window presented frame {}", frames_presented_);
    return true;
}

}  // namespace pennon_gui
