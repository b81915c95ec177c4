#pragma once
// The sign-in window's rules: when the user has arrived back at the game,
// and where its web view may go meanwhile.
#include <string>
#include <string_view>

namespace pennon_launcher {

// An address of the game's host (byte for byte, as the URL parser writes
// hosts) outside "/cdn-cgi/", where the gate keeps its own pages.
bool at_the_game(std::string_view address, std::string_view game_host);
// http, https, data, blob and about pages; nothing else.
bool sign_in_may_load(std::string_view address);
// "Sign in to {host}"; the host is empty when the address has none.
std::string sign_in_title(std::string_view game_host);

}  // namespace pennon_launcher
