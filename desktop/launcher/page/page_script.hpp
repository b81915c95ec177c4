#pragma once
// The page script with its names filled in, ready for the web view.
#include <string>
#include <string_view>

namespace pennon_launcher {

inline constexpr int INTEROP_VERSION = 220;
inline constexpr int PAGE_STARTING_TIMEOUT_MS = 32000;
// Games the launcher knows without the page: "name=address" entries joined by
// ",". None in this build: every game comes from the page's `gameWindows`.
inline constexpr std::string_view BUILT_IN_GAME_URLS = "";

struct PageSwitches {
    bool smooth_motion = false, auto_scale = false, softer_edges = false, exit_to_tray = false;
};

// "{name: address, ...}" of the "name=address" entries (both sides trimmed;
// entries without "=" skipped), each side a quoted literal.
std::string game_urls_literal(std::string_view entries);
// [[key, label], ...] of the report reasons, compact JSON.
std::string report_reasons_json();
// The script for a page at `page_address`.
std::string prepare_page_script(std::string_view page_address, const PageSwitches& switches);
// The same from another script text (for tests).
std::string fill_page_script(std::string text, std::string_view page_address, const PageSwitches& switches,
                             std::string_view game_entries);

}  // namespace pennon_launcher
