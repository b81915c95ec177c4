#include "desktop/gui/picker/window_picker.hpp"

#include "desktop/gui/graphics/window_handle.hpp"
#include "desktop/host/ui_backend.hpp"

namespace pennon_gui {

FilePicker window_file_picker(SDL_Window* window, pennon_desktop::EventLoopProxy proxy,
                              std::shared_ptr<const pennon_desktop::GlobalPreferences> preferences) {
    // Read once here, on the main thread; the GTK side finds no window
    // under the id once the window is gone, and then shows the dialog alone.
    std::optional<std::uint64_t> xid;
    if (window != nullptr)
        if (const auto handle = window_handle(window); handle && handle->xlib_window != 0) xid = handle->xlib_window;
    auto parent = [xid] { return xid; };
    return FilePicker({pennon_desktop::host::process_file_picker(),
                       std::move(preferences),
                       pennon_desktop::host::HostPoster(std::move(proxy), pennon_desktop::host::process_mailbox()),
                       std::move(parent),
                       {}});
}

}  // namespace pennon_gui
