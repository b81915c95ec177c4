// SideWindow::renew: after the main window replaced its device, the side
// window moves onto the new device set (a new surface when the instance is
// new), with its renderers and GUI fonts made again there.
#include "base/log.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/fonts/gui_font_atlas.hpp"
#include "desktop/gui/fonts/gui_fonts.hpp"
#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/gui/imgui/gui_renderer.hpp"
#include "desktop/gui/side_window/side_window.hpp"
#include "render/gpu/device/descriptors.hpp"

namespace pennon_gui {

using namespace pennon_webgpu;

namespace {
constexpr const char* kSideRenewTarget = "pennon_gui::side_window";
}

void SideWindow::renew(GuiController& main) {
    const auto& next = main.descriptors();
    if (main.surface_generation() != surface_generation_) {
        auto made = [&]() -> std::expected<Surface, pennon::Error> {
            const auto handle = window_handle(window_);
            if (!handle) return std::unexpected(pennon::Error("The window has no X11 handles to draw to"));
            auto surface = Surface::create(next->instance, *handle);
            if (!surface) return std::unexpected(pennon::Error::from(surface.error()));
            return std::move(*surface);
        }();
        if (!made) {
            PENNON_WARN(kSideRenewTarget,
                        "Side window: couldn't make its surface again ({}): not drawn until the GPU is set up again",
                        made.error());
            lost_ = true;
        } else {
            set_surface_parts(made->capabilities(next->adapter));
            surface_ = std::make_shared<Surface>(std::move(*made));
            surface_generation_ = main.surface_generation();
            needs_configuration_ = true;
            lost_ = false;
        }
    }
    descriptors_ = next;
    view_share_ = {1.0f, 1.0f};
    make_device_parts();

    // Changed definitions make the atlas build again, and so upload its
    // texture on the new device at the next frame.
    renewal_toggle_ = !renewal_toggle_;
    ++renewals_;
    if (font_atlas_) {
        GuiFontDefinitions definitions =
            main.gui_fonts() != nullptr ? main.gui_fonts()->definitions() : *font_definitions_;
        const FontFamily renewed{FontFamily::Kind::Name, "pennon-side-renewed"};
        definitions.families.erase(FontFamily{FontFamily::Kind::Name, "pennon-renewed"});
        if (renewal_toggle_) definitions.families[renewed] = {};
        else definitions.families.erase(renewed);
        font_definitions_ = definitions;
        font_atlas_->set_definitions(std::move(definitions));
    }
    configure();
}

}  // namespace pennon_gui
