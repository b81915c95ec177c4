#pragma once
// XMLSocket.domain's rule, apart from the machine.
#include <optional>
#include <string>
#include <string_view>

namespace pennon_avm2_flash {

// The host of the movie's URL as the URL parser writes it; "localhost" for a
// file URL or a URL without a host; none (logged) when the URL does not parse.
std::optional<std::string> xml_socket_domain_of(std::string_view movie_url);

}  // namespace pennon_avm2_flash
