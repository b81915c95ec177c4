#pragma once
// The movie stands still while the debug windows' object picker is open:
// suspended when the picker opens, played again when it closes, unless it
// was suspended before the picker opened.
#include <optional>

namespace pennon_core {
class Player;
}

namespace pennon_gui {

class PickerSuspend {
public:
    // Right after Player::show_debug_ui, with the same player.
    void after_debug_ui(pennon_core::Player& player);
    // The players were replaced: nothing is remembered for the new one.
    void forget() { was_suspended_.reset(); }

private:
    // While the picker is open: whether the movie was suspended when it opened.
    std::optional<bool> was_suspended_;
};

}  // namespace pennon_gui
