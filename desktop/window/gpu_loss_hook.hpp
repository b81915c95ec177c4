#pragma once
// A test hook: with PENNON_TEST_GPU_LOSS=SIGUSR1 in the environment, each
// SIGUSR1 the process gets loses the window's GPU device at the next turn,
// through the GPU layer's own device-lost path, as a driver's reset would.
namespace pennon_gui {
class GuiController;
}

namespace pennon_window {

// Installs the signal handler when the environment asks for it; once a process.
void install_gpu_loss_hook();
// Loses the device when a signal came since the last call; true then.
bool lose_gpu_if_signalled(pennon_gui::GuiController& gui);

}  // namespace pennon_window
