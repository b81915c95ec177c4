#pragma once
// The debug windows seen from the core: the player runs them once per GUI
// frame inside an update, and its render entry asks them for the outlines
// over the stage. The core's tests and the headless harness run without one.
struct ImGuiContext;

namespace pennon_render {
class CommandList;
}

namespace pennon_core {

struct UpdateContext;
class DebugUi;

class DebugWindows {
public:
    virtual ~DebugWindows() = default;
    // Draws every open window and applies the frame's requests.
    virtual void show(ImGuiContext* gui, UpdateContext& ctx, DebugUi& ui, double movie_offset) = 0;
    // The outlines the windows and the picker ask for, over the drawn stage.
    virtual void draw_highlights(UpdateContext& ctx, DebugUi& ui, pennon_render::CommandList& commands) = 0;
};

}  // namespace pennon_core
