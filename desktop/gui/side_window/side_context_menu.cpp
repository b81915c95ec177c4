/*
 * Draws the menu for one frame, then drains the queue it posted to: a chosen movie item is kept
 * for take_item_to_run(), and other events go on to the frame's proxy.
 */
#include "desktop/gui/side_window/side_context_menu.hpp"

namespace pennon_gui {

SideContextMenu::SideContextMenu(ContextMenu menu) : menu_(std::move(menu)) {}

bool SideContextMenu::show(const SideMenuFrame& frame) {
    const pennon_desktop::EventLoopProxy own(posted_);
    const bool open =
        menu_.show(frame.language, frame.context, own,
                   ContextMenuFlags{frame.fullscreen, frame.smooth_motion, frame.auto_scale, frame.softer_edges});
    while (auto e = posted_->try_take_event()) {
        // With no proxy, the other events are dropped.
        if (e->kind == pennon_desktop::PennonEvent::RunContextMenuItem)
            item_to_run_ = static_cast<std::size_t>(e->value);
        else if (frame.proxy != nullptr) (void)frame.proxy->send_event(std::move(*e));
    }
    return open;
}

}  // namespace pennon_gui
