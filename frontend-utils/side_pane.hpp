#pragma once
// The pane that shows a companion movie beside the main one or in a window of
// its own, and the four page-script calls by which the main movie moves it.
#include <cstdint>
#include <string_view>

namespace pennon_frontend {

enum class Placement : std::uint8_t { Hidden = 0, Beside = 1, OwnWindow = 2 };

struct SidePane {
    // Kept by the host: whether the pane may have a window of its own.
    bool window_allowed = true;
    Placement placement = Placement::Hidden;
    // The placement a call last made visible.
    Placement last_placement = Placement::Beside;

    // True when `script` is one of "hideLog()", "toggleEx()", "toggleSbS()"
    // and "toggleView()" (white space around the parts and trailing ";"s
    // allowed); the placement may then have changed. False changes nothing.
    bool run_script(std::string_view script);
};

}  // namespace pennon_frontend
