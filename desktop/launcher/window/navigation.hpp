#pragma once
// Where the launcher's web view may go: web pages stay in it, movie
// addresses go nowhere (a game starts through Play), the rest opens outside.
#include <string_view>

namespace pennon_launcher {

enum class Navigation : unsigned char { Allow, Refuse, OpenOutside };

// The choice for an address the launcher web view is about to load.
Navigation launcher_navigation(std::string_view address);

}  // namespace pennon_launcher
