#pragma once
// The window's waits on the GPU: the pictures it submitted and still waits on
// (the GUI controller's list, pruned of the done ones), whether the GPU keeps
// up with them, and the wait that leaves at most two in flight.
#include <cstddef>

#include "platform/clock.hpp"

namespace pennon_gui {
class GuiController;
}

namespace pennon_window {

// Drops the pictures the GPU has done from the front of the list; the count left.
std::size_t pictures_waiting(pennon_gui::GuiController& gui);
// Polls the device once: whether fewer than three pictures wait for the GPU.
bool gpu_kept_up(pennon_gui::GuiController& gui);
// Polls the device once without blocking, so that finished work is collected
// (the pictures' done counts among it), noted in the waits ring; nothing while
// the submit thread is sending work or the device is lost.
void collect_finished_work(pennon_gui::GuiController& gui);
// Waits on the oldest pictures until at most two are in flight, each wait
// noted with the controller; the time waited.
pennon_platform::Duration wait_for_pictures(pennon_gui::GuiController& gui);

}  // namespace pennon_window
