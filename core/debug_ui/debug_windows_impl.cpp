#include "core/debug_ui/debug_windows_impl.hpp"

#include "core/debug_ui/highlights.hpp"
#include "core/debug_ui/show_windows.hpp"

namespace pennon_debug_ui {

namespace {
class ImGuiDebugWindows final : public pennon_core::DebugWindows {
public:
    void show(ImGuiContext* gui, pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
              double movie_offset) override {
        show_debug_windows(gui, ctx, ui, movie_offset);
    }
    void draw_highlights(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                         pennon_render::CommandList& commands) override {
        draw_debug_highlights(ctx, ui, commands);
    }
};
}  // namespace

std::unique_ptr<pennon_core::DebugWindows> make_debug_windows() { return std::make_unique<ImGuiDebugWindows>(); }

}  // namespace pennon_debug_ui
