/*
 * Sorts an address into load, refuse or open outside by parsing it, then testing for a movie, then
 * looking at its scheme.
 */
#include "desktop/launcher/window/navigation.hpp"

#include "desktop/launcher/embedded_movie/embedded_movie.hpp"
#include "url/url.hpp"

#include <string>

namespace pennon_launcher {

Navigation launcher_navigation(std::string_view address) {
    auto url = pennon_url::Url::parse(address);
    if (!url) return Navigation::Refuse;
    // Comes before the scheme test, so a movie address is refused even when it is https.
    if (embedded_movie::is_movie(address, std::nullopt)) return Navigation::Refuse;
    const std::string& s = url->scheme();
    if (s == "https" || s == "about" || s == "http" || s == "data" || s == "blob") return Navigation::Allow;
    return Navigation::OpenOutside;
}

}  // namespace pennon_launcher
