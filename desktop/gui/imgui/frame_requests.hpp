#pragma once
// What the GUI's parts ask of the window during one frame, kept with the
// toolkit's context (its IO's user data) by the glue.
namespace pennon_gui {

struct FrameRequests {
    // Another frame soon, even without input (a spinner, a fading notice).
    bool repaint = false;
};

// The current context's requests; none outside a glued context.
FrameRequests* frame_requests();
// Asks the current context for another frame.
void request_repaint();

}  // namespace pennon_gui
