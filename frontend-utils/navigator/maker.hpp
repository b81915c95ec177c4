#pragma once
// The maker's domains: requests to them carry the device id, and the restart
// rule of links knows the game's own site by the main domain.
#include <string_view>

namespace pennon_navigator {

inline constexpr std::string_view maker_main_domain = "fraymark.games";

// The host equals one of the maker's nine domains or lies below one.
bool is_maker_host(std::string_view host);

// The product's web address, shown in the user agent.
inline constexpr std::string_view product_address = "https://fraymark.games/pennon";

}  // namespace pennon_navigator
