/*
 * Turns a page-script call into a change of a pane's placement. The script text is first reduced
 * to a bare name, and a name other than the four known ones is refused before any state is
 * touched.
 */
#include "frontend-utils/side_pane.hpp"

#include <optional>

#include "base/text.hpp"

namespace pennon_frontend {

namespace {

// The name of a call without arguments, or none.
std::optional<std::string_view> call_name(std::string_view script) {
    std::string_view s = pennon::trim_ascii_space(script);
    while (!s.empty() && s.back() == ';') s.remove_suffix(1);
    s = pennon::trim_ascii_space_end(s);
    if (s.empty() || s.back() != ')') return std::nullopt;
    // The brackets are peeled off from the back, so an argument, as in "toggleEx(1)", leaves "1"
    // where "(" is expected and gives none.
    s = pennon::trim_ascii_space_end(s.substr(0, s.size() - 1));
    if (s.empty() || s.back() != '(') return std::nullopt;
    s = pennon::trim_ascii_space(s.substr(0, s.size() - 1));
    if (s.empty()) return std::nullopt;
    for (char c : s) {
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) return std::nullopt;
    }
    return s;
}

}  // namespace

bool SidePane::run_script(std::string_view script) {
    auto name = call_name(script);
    if (!name) return false;
    auto show = [&](Placement p) {
        placement = p;
        last_placement = p;
    };
    if (*name == "hideLog") {
        // Hiding bypasses show(), so last_placement still names where the pane was last visible.
        placement = Placement::Hidden;
    } else if (*name == "toggleEx") {
        if (placement == Placement::OwnWindow) placement = Placement::Hidden;
        else show(Placement::OwnWindow);
    } else if (*name == "toggleSbS") {
        if (placement == Placement::Beside) placement = Placement::Hidden;
        else show(Placement::Beside);
    } else if (*name == "toggleView") {
        // A hidden pane stays hidden here, yet the call is a known one and still returns true.
        if (placement == Placement::Beside) show(Placement::OwnWindow);
        else if (placement == Placement::OwnWindow) show(Placement::Beside);
    } else {
        return false;
    }
    return true;
}

}  // namespace pennon_frontend
