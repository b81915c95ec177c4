#pragma once
// The end of a launcher whose page can't be shown.
#include <string_view>

typedef struct _GtkWindow GtkWindow;

namespace pennon_launcher {

inline constexpr int PAGE_UNAVAILABLE_EXIT = 70;
inline constexpr std::string_view BUG_TRACKER_ADDRESS = "https://support.orvex.games/tracker/category?appID=6";

// Standard error, the window hidden, a Yes/No box offering the bug tracker,
// then exit code 70.
[[noreturn]] void page_unavailable(GtkWindow* window, std::string_view error);

}  // namespace pennon_launcher
