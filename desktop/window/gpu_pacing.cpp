/*
 * Keeps the window from running far ahead of the GPU, working on the controller's list of
 * submissions with the oldest at the front. Each count first drops the finished ones under the
 * list's lock; the wait then blocks on the oldest and counts again.
 */
#include "desktop/window/gpu_pacing.hpp"

#include <mutex>
#include <optional>

#include "desktop/gui/controller/gui_controller.hpp"
#include "render/gpu/device/descriptors.hpp"

namespace pennon_window {
namespace {

// The oldest picture still waited on, the done ones dropped first.
std::optional<pennon_webgpu::SubmissionIndex> oldest_waiting(pennon_gui::GuiController& gui, std::size_t* count) {
    const auto& device = gui.descriptors()->device;
    // Pruning stops at the first unfinished submission, so `count` covers it and all behind it.
    std::lock_guard lock(*gui.gui_submissions_lock);
    auto& list = *gui.gui_submissions;
    // A wait of no time answers whether that submission is done.
    while (!list.empty() && device.poll(true, list.front(), 0) == pennon_webgpu::PollStatus::Complete) list.pop_front();
    if (count) *count = list.size();
    if (list.empty()) return std::nullopt;
    return list.front();
}

}  // namespace

std::size_t pictures_waiting(pennon_gui::GuiController& gui) {
    if (gui.device_lost()) return 0;
    std::size_t count = 0;
    (void)oldest_waiting(gui, &count);
    return count;
}

bool gpu_kept_up(pennon_gui::GuiController& gui) {
    // A lost device finishes nothing more, so it counts as keeping up and holds no caller back.
    if (gui.device_lost()) return true;
    gui.descriptors()->device.poll(false);
    return pictures_waiting(gui) < 3;
}

void collect_finished_work(pennon_gui::GuiController& gui) {
    if (!gui.descriptors() || gui.device_lost()) return;
    auto& d = *gui.descriptors();
    if (d.submit_thread && d.submit_thread->busy()) return;
    const auto t0 = pennon_platform::now();
    d.device.poll(false);
    pennon_render_gpu::waits::waits_record().note(t0, pennon_platform::now());
}

pennon_platform::Duration wait_for_pictures(pennon_gui::GuiController& gui) {
    pennon_platform::Duration total{};
    for (;;) {
        if (gui.device_lost()) break;
        std::size_t count = 0;
        const auto oldest = oldest_waiting(gui, &count);
        // With four waiting, the loop waits on the two oldest in turn and leaves two.
        if (!oldest || count <= 2) break;
        const auto start = pennon_platform::now();
        const bool done = pennon_render_gpu::waits::wait_on_gpu(*gui.descriptors(), *oldest);
        const auto end = pennon_platform::now();
        gui.note_gpu_wait(end, end - start, !done);
        total += end - start;
        // Going round again after a failed wait could block on the same submission.
        if (!done) break;
        // The list was unlocked during the wait, so its front may have changed: only the
        // submission waited on is dropped.
        std::lock_guard lock(*gui.gui_submissions_lock);
        if (!gui.gui_submissions->empty() && gui.gui_submissions->front() == *oldest) gui.gui_submissions->pop_front();
    }
    return total;
}

}  // namespace pennon_window
