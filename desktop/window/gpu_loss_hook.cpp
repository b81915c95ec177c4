/*
 * Splits the simulated device loss in two: the signal handler only adds to an atomic counter, and
 * the thread that calls `lose_gpu_if_signalled` takes the count and loses the device there.
 */
#include "desktop/window/gpu_loss_hook.hpp"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "base/log.hpp"
#include "base/switches.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "render/gpu/device/descriptors.hpp"

namespace pennon_window {
namespace {

std::atomic<int> gpu_losses_asked{0};

// A handler may interrupt code that holds a lock, so it does no logging and no GPU work.
extern "C" void on_gpu_loss_signal(int) { gpu_losses_asked.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

void install_gpu_loss_hook() {
    static const bool installed = [] {
        const char* asked = pennon::read_switch("PENNON_TEST_GPU_LOSS");
        if (asked == nullptr || std::string_view(asked) != "SIGUSR1") return false;
        struct sigaction action {};
        action.sa_handler = on_gpu_loss_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGUSR1, &action, nullptr);
        PENNON_INFO("pennon_desktop::app", "Test hook: SIGUSR1 loses the window's GPU device");
        return true;
    }();
    (void)installed;
}

bool lose_gpu_if_signalled(pennon_gui::GuiController& gui) {
    // Takes the whole count at once: three signals between two calls lose the device once, not
    // three times.
    if (gpu_losses_asked.exchange(0, std::memory_order_relaxed) == 0) return false;
    gui.descriptors()->device.lose_for_test("Device is lost (test hook)");
    return true;
}

}  // namespace pennon_window
