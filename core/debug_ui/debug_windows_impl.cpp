/*
 * Adapts the free drawing functions to the DebugWindows interface and keeps the texture store they
 * draw with. Each show opens a texture scope, draws the windows, closes the scope and then ends
 * the texture frame. Highlights go into the caller's command list without that scope.
 */
#include "core/debug_ui/debug_windows_impl.hpp"

#include "core/debug_ui/highlights.hpp"
#include "core/debug_ui/plain_gui_textures.hpp"
#include "core/debug_ui/show_windows.hpp"

namespace pennon_debug_ui {

namespace {
class ImGuiDebugWindows final : public pennon_core::DebugWindows {
public:
    explicit ImGuiDebugWindows(std::shared_ptr<GuiTextures> textures) : textures_(std::move(textures)) {}

    void show(ImGuiContext* gui, pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
              double movie_offset) override {
        {
            // The inner block ends this scope before end_frame runs below.
            FrameTexturesScope scope(*textures_);
            show_debug_windows(gui, ctx, ui, movie_offset);
        }
        textures_->end_frame();
    }
    void draw_highlights(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                         pennon_render::CommandList& commands) override {
        draw_debug_highlights(ctx, ui, commands);
    }

private:
    // Must not be null, as show dereferences it untested; make_debug_windows puts plain textures
    // in place of a null argument.
    std::shared_ptr<GuiTextures> textures_;
};
}  // namespace

std::unique_ptr<pennon_core::DebugWindows> make_debug_windows(std::shared_ptr<GuiTextures> textures) {
    if (!textures) textures = std::make_shared<PlainGuiTextures>();
    return std::make_unique<ImGuiDebugWindows>(std::move(textures));
}

}  // namespace pennon_debug_ui
