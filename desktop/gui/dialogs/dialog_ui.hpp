#pragma once
// What every dialog of the window draws with: the frame's language and the
// text lookup, and the window every dialog but the open dialog shares
// (centred on the player window, never collapsed or resized).
#include "desktop/gui/root/pennon_gui.hpp"
#include "desktop/preferences.hpp"

#include <string>
#include <string_view>

namespace pennon_gui {

struct DialogUi {
    const pennon_desktop::LanguageIdentifier& language;
    const TextLookup& text;

    // `text` of a message id in the frame's language.
    std::string t(std::string_view id) const { return text(language, id); }
};

struct DialogWindowSize {
    float width = 0.0f;   // 0: the contents' width
    float height = 0.0f;  // 0: the contents' height
};

// Begins a dialog's window. `title` is shown as given (outside text stays
// text); `id` keeps the window's identity across languages and must be the
// dialog kind's own. `open` is cleared by the title bar's close button.
// True when the contents are to be drawn; `end_dialog_window` is called
// either way.
bool begin_dialog_window(std::string_view title, std::string_view id, bool* open, DialogWindowSize first_size = {});
void end_dialog_window();

}  // namespace pennon_gui
