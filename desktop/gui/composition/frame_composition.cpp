// GuiController::render: one picture of the main window, the movie views
// below the band and the GUI over them in one pass, then presented.
#include "base/log.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/composition/movie_cursor.hpp"
#include "desktop/gui/composition/redraw_regions.hpp"
#include "desktop/gui/composition/renderer_notice.hpp"
#include "desktop/gui/composition/trial_verdict.hpp"
#include "desktop/gui/composition/write_probe.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/imgui/gui_cursor.hpp"
#include "desktop/gui/imgui/gui_glue.hpp"
#include "desktop/gui/imgui/gui_renderer.hpp"
#include "desktop/gui/movie/movie_view.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "desktop/gui/root/pennon_gui.hpp"
#include "render/gpu/device/descriptors.hpp"

#include <SDL2/SDL_video.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace pennon_gui {

using namespace pennon_webgpu;
using namespace std::chrono_literals;

namespace {
constexpr const char* kCompositionTarget = "pennon_gui::composition";

// The share of the view's texture that holds the drawn picture.
std::pair<float, float> composition_share(const MovieFrame* frame) {
    // Without a view, or with an empty one, the whole texture counts, which also avoids a division
    // by zero. A picture of 1280x720 in a 1920x1080 texture gives about 0.667 both ways.
    if (frame == nullptr || frame->view == nullptr || frame->view->width() == 0 || frame->view->height() == 0)
        return {1.0f, 1.0f};
    return {static_cast<float>(frame->drawn_width) / static_cast<float>(frame->view->width()),
            static_cast<float>(frame->drawn_height) / static_cast<float>(frame->view->height())};
}

bool composition_differs(float a, float b) { return std::isnan(a) || std::isnan(b) || a != b; }

// A movie's column of the surface, from its share [from, to) of the width W: x and width.
std::pair<std::uint32_t, std::uint32_t> column_of(double from, double to, double W) {
    // Both edges are cut down to whole pixels the same way, so columns that share an edge meet
    // without a gap or an overlap: a width of 1001 split at 0.5 gives 0 to 500 and 500 to 1001. A
    // reversed or empty share gives width 0.
    const auto x0 = static_cast<std::uint32_t>(std::max(from * W, 0.0));
    const auto x1 = static_cast<std::uint32_t>(std::min(to * W, W));
    return {x0, x1 > x0 ? x1 - x0 : 0};
}

}  // namespace

void GuiController::note_gpu_wait(pennon_platform::Instant now, pennon_platform::Duration wait, bool timed_out) {
    if (auto line = gpu_wait_log_.note(now, wait, timed_out)) log_gpu_waits(*line);
}

void GuiController::log_gpu_waits(const GpuWaitLog::Line& line) {
    const char* api = "Vulkan";
    switch (descriptors_->backend) {
        case Api::Metal: api = "Metal"; break;
        case Api::Gl: api = "Gl"; break;
        case Api::Dx12: api = "Dx12"; break;
        default: break;
    }
    const bool focused = window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    PENNON_WARN(kCompositionTarget, "{}", gpu_wait_line(line, api, focused));
}

// The result is false in every case, so render can count the skipped frame and leave in one
// statement.
bool GuiController::skip_frame() {
    if (skipped_frames_ < std::numeric_limits<std::uint32_t>::max()) ++skipped_frames_;
    return false;
}

// True means that a picture was presented. The order matters: the surface texture is acquired
// first, so a frame without one leaves before any input is taken; the GUI then runs, and only
// after it are the copies and the pass recorded, submitted and presented.
bool GuiController::render(const MovieFrame* main, const MovieFrame* beside, bool loading) {
    auto& d = *descriptors_;
    // Both waits are cleared before the first early return, so a skipped frame doesn't show those
    // of the frame before.
    present_wait = {};
    screen_wait = {};
    if (surface_unconfigured_) {
        reconfigure_surface();
        if (surface_unconfigured_) return skip_frame();
    } else if (size_ != asked_size_) {
        // Made again at the 1st, 2nd, 4th, 8th... drawing since: soon after a resize that lands late,
        // rarely where the platform keeps the window's size for good.
        ++held_frames_;
        // n & (n - 1) clears the lowest set bit and so is 0 for powers of two: 4 & 3 is 0, but 6 &
        // 5 is 4.
        if ((held_frames_ & (held_frames_ - 1)) == 0) reconfigure_surface();
    } else {
        // The count starts over once the sizes agree, so the next resize gets its first attempt at
        // once.
        held_frames_ = 0;
    }

    // The surface texture.
    d.device.poll(false);
    const auto acquire_start = pennon_platform::now();
    auto frame = surface_->get_current_texture();
    const auto acquired = pennon_platform::now() - acquire_start;
    present_wait += acquired;
    // When as many frames are done as were rendered, the GPU had nothing left to work on, so the
    // wait is put down to the screen too. Otherwise it may have been a wait for the GPU and counts
    // in present_wait alone.
    if (frames_done_->load() >= frames_rendered_) screen_wait += acquired;
    switch (frame.status) {
        case SurfaceStatus::Good: break;
        case SurfaceStatus::Suboptimal:
            if (!suboptimal_logged_) {
                // The flag keeps a surface that stays suboptimal from logging this at each frame.
                suboptimal_logged_ = true;
                PENNON_INFO(kCompositionTarget,
                            "The window's surface no longer matches it (at {}x{}, {}); still drawing to it", size_[0],
                            size_[1], present_mode_name(present_mode_));
            }
            break;
        case SurfaceStatus::Timeout:
            PENNON_WARN(kCompositionTarget, "Surface acquisition timed out, skipping a frame");
            return skip_frame();
        case SurfaceStatus::Occluded:
            PENNON_TRACE(kCompositionTarget, "Surface is occluded, skipping a frame");
            return skip_frame();
        case SurfaceStatus::Invalid:
            PENNON_WARN(kCompositionTarget, "Acquiring a surface texture failed validation, reconfiguring");
            // The new configuration serves the next call; this frame has no texture to draw to.
            reconfigure_surface();
            return skip_frame();
        case SurfaceStatus::Outdated:
        case SurfaceStatus::Lost:
            PENNON_WARN(kCompositionTarget, "Surface became unavailable: {}, reconfiguring",
                        surface_status_name(frame.status));
            reconfigure_surface();
            return skip_frame();
    }

    // The GUI frame.
    pennon_core::Player* main_player = main != nullptr ? main->player : nullptr;
    // Sizes of the surface are in pixels, and those handed to the GUI below are divided by this
    // scale.
    const float ppp = static_cast<float>(scale_factor());
    auto input = gui_glue_->take_input(size_[0], size_[1], ppp);
    // Shortcuts look at the input before the GUI frame begins with it.
    gui_->take_shortcuts(input, main_player);
    gui_glue_->begin_frame(input);
    prepare_frame();
    ImGui::NewFrame();
    const bool show_menu = !is_fullscreen && !menu_bar_hidden_;
    const double top = height_offset();
    // One reading of the clock serves the notice's start, its opacity and gui_ran_at, so that they
    // agree within the frame.
    const auto now = pennon_platform::now();
    if (main != nullptr && main->renderer_change)
        notice_.see_change(main->renderer_change->first, main->renderer_change->second, now);
    const double W = size_[0], H = size_[1];
    // Without a placement the movie has the whole width.
    const double left = main_placement ? main_placement->left : 0.0,
                 right = main_placement ? main_placement->right : 1.0;
    // The area is in the GUI's units: with a width of 1600 pixels, a scale of 2 and a left share
    // of 0.5, it starts at 400.
    const redraw_regions::Area main_area{static_cast<float>(left * W / ppp), static_cast<float>(top / ppp),
                                         static_cast<float>(right * W / ppp), static_cast<float>(H / ppp)};
    std::vector<redraw_regions::Entry> overlay;
    if (redraw_regions::shown()) {
        // A player is only ever taken from `main`, so `main` isn't null inside this branch.
        if (main_player != nullptr)
            if (auto e = redraw_regions::entry_of(main_player->renderer().redraw_regions(), main->drawn_width,
                                                  main->drawn_height, main_area))
                overlay.push_back(std::move(*e));
        if (beside != nullptr && beside->player != nullptr && beside_placement) {
            const redraw_regions::Area area{
                static_cast<float>(beside_placement->left * W / ppp), static_cast<float>(top / ppp),
                static_cast<float>(beside_placement->right * W / ppp), static_cast<float>(H / ppp)};
            if (auto e = redraw_regions::entry_of(beside->player->renderer().redraw_regions(), beside->drawn_width,
                                                  beside->drawn_height, area))
                overlay.push_back(std::move(*e));
        }
    }
    gui_->update(gui_context_, show_menu, main_player, beside != nullptr ? beside->player : nullptr, top, loading);
    redraw_regions::show(gui_context_, overlay);
    if (const auto opacity = notice_.opacity(now))
        renderer_notice::show(gui_context_, main_area.right, main_area.top, *opacity);
    gui_ran_at = now;
    // Zero asks for the next frame at once, and the maximum means that the GUI asks for none. The
    // held size below can only shorten the delay.
    repaint_delay =
        gui_glue_->requests().repaint ? pennon_platform::Duration::zero() : pennon_platform::Duration::max();
    // A surface short of the window's size is drawn again for a while, to be made again at its size.
    if (size_ != asked_size_ && held_frames_ < kHeldSizeRepaints)
        repaint_delay = std::min(repaint_delay, pennon_platform::Duration(std::chrono::milliseconds(30)));

    // The cursor: unless the GUI wants the pointer, the movie's, or the busy
    // one while the window waits for its movie.
    GuiCursor cursor = cursor_from_toolkit(ImGui::GetMouseCursor());
    if (!ImGui::GetIO().WantCaptureMouse) {
        // A movie with no cursor of its own to show leaves the one the GUI toolkit chose.
        if (main_player != nullptr) cursor = movie_cursor(main_player->ui()).value_or(cursor);
        else if (loading) cursor = GuiCursor::Progress;
    }
    ImGui::Render();
    // ImGui keeps this data valid until the next NewFrame, so the buffers and the pass below can
    // both read it.
    const ImDrawData& draw_data = *ImGui::GetDrawData();
    gui_glue_->handle_platform_output(window_);
    if (window_ != nullptr) show_cursor(cursor);

    // The GUI has run by now, so its input and shortcuts are used up even when this leaves without
    // drawing. The frame isn't counted as skipped, and request_redraw is handed over for another
    // attempt.
    if (!write_probe::can_draw(d, write_probe_, request_redraw)) return false;

    auto encoder = d.device.create_command_encoder("GUI encoder");
    // The buffers are filled before the pass that draws from them is recorded and submitted.
    gui_renderer_->update_buffers(d.device, d.queue, draw_data);

    const auto [mu, mv] = composition_share(main);
    const auto [bu, bv] = composition_share(beside);
    const std::array<float, 4> shares{mu, mv, bu, bv};
    bool changed = false;
    for (std::size_t i = 0; i < 4; ++i) changed |= composition_differs(shares[i], texture_shares_[i]);
    // The views' resolution is updated only when a share changes, as when a movie is drawn at
    // another size within the same texture.
    if (changed) {
        texture_shares_ = shares;
        update_movie_view_resolution();
    }

    // A view drawn texel for pixel across the surface below the band, in the
    // surface's format, is copied in: on a software adapter drawing it costs
    // more than the movie's frame. The band's rows are copied in too, of the
    // clear colour: a clear of the whole surface costs such an adapter more
    // than the copy of the picture.
    const auto [main_x, main_w] = column_of(left, right, W);
    // The clamp to the surface's height keeps the unsigned subtraction below from wrapping when
    // the band is taller than the window. A band of 40.6 in a height of 720 gives 40 rows and
    // leaves 680 for the movie.
    const auto band_rows = static_cast<std::uint32_t>(std::clamp(top, 0.0, H));
    const std::uint32_t movie_rows = size_[1] - band_rows;
    // The drawn size is compared with the column's and not the texture's, which may be larger. The
    // result also goes to the drawing path, for a view that can't be copied.
    const bool main_texel_for_pixel =
        main != nullptr && main->view != nullptr && main->drawn_width == main_w && main->drawn_height == movie_rows;
    const auto& surface_desc = texture_descriptor(frame.texture);
    // The pass will not clear after a copy, so the band and this one view must cover each pixel:
    // full width from the left edge, and no second view on show. A texture copy also needs equal
    // formats and a surface that was configured as a copy target.
    const bool main_copied = main_texel_for_pixel && movie_rows > 0 && main_x == 0 && main_w == size_[0] &&
                             (beside == nullptr || beside->view == nullptr || !beside_placement) &&
                             main->view->format() == surface_desc.format && (surface_desc.usage & TextureCopyDst) != 0;
    if (main_copied) {
        // Copies can't be recorded while a render pass is open, so both come before the GUI pass.
        // With no band rows the fill returns without doing anything.
        band_fill_.copy_into(d.device, encoder, frame.texture, size_[0], band_rows, clear_color);
        // Only the drawn part is taken, from the texture's top left corner, and it lands just
        // below the band.
        encoder.copy_texture_to_texture({main->view->texture(), 0, {}}, {frame.texture, 0, {0, band_rows, 0}},
                                        {main_w, movie_rows, 1});
        ++frames_copied_;
    }
    {
        RenderPassDescriptor desc;
        desc.label = "GUI pass";
        // Load keeps what was copied in; Clear gives the band and the uncovered columns their
        // colour when the movie is drawn instead.
        desc.color_attachments.push_back({frame.texture,
                                          nullptr,
                                          main_copied ? LoadOp::Load : LoadOp::Clear,
                                          {clear_color[0], clear_color[1], clear_color[2], clear_color[3]},
                                          true});
        auto pass = encoder.begin_render_pass(desc);
        // The view gets the surface's full height from row 0 here, not just the rows below the
        // band; the GUI is drawn later and lies over it.
        if (main != nullptr && main->view != nullptr && main_w > 0 && !main_copied)
            movie_view_renderer_->draw(pass, *main->view, MovieSlot::Main, main_x, 0, main_w, size_[1],
                                       main_texel_for_pixel);
        if (beside != nullptr && beside->view != nullptr && beside_placement) {
            const auto [x, w] = column_of(beside_placement->left, beside_placement->right, W);
            if (w > 0) movie_view_renderer_->draw(pass, *beside->view, MovieSlot::Beside, x, 0, w, size_[1]);
        }
        // The GUI comes last in the pass, so it covers the movies wherever they overlap.
        gui_renderer_->render(pass, draw_data);
        pass.end();
    }
    // Counted before the submission, so the callback that raises frames_done_ for this frame can't
    // overtake the count it is compared with.
    ++frames_rendered_;

    d.gave(3);
    {
        // Submitting inside the lock keeps the list in the order of submission for everyone who
        // takes the same lock.
        std::lock_guard lock(*gui_submissions_lock);
        gui_submissions->push_back(d.queue.submit({encoder.finish()}));
    }
    // The callback may run long after this call, perhaps on another thread, so it holds its own
    // copy of the counter's pointer and not the controller.
    d.queue.on_submitted_work_done([done = frames_done_] { done->fetch_add(1); });
    // Presenting has to follow the submission that draws to the surface texture. Its time is added
    // to that of the acquisition, so present_wait holds both.
    const auto present_start = pennon_platform::now();
    surface_->present();
    present_wait += pennon_platform::now() - present_start;

    // The clock is read again because acquiring and presenting may have taken a while. Skipped
    // frames never get here, so the notice and the trial are judged only after a frame was
    // presented.
    notice_.settle(pennon_platform::now());
    give_trial_verdict(pending_trial_, main_player != nullptr, pennon_platform::now());
    return true;
}

}  // namespace pennon_gui
