#include "desktop/launcher/window/navigation.hpp"

#include "url/url.hpp"

#include <string>

namespace pennon_launcher {

bool is_movie_address(std::string_view address) {
    std::string_view head = address.substr(0, address.find_first_of("?#"));
    if (head.size() < 4) return false;
    std::string tail(head.substr(head.size() - 4));
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == ".swf" || tail == ".spl";
}

Navigation launcher_navigation(std::string_view address) {
    auto url = pennon_url::Url::parse(address);
    if (!url) return Navigation::Refuse;
    if (is_movie_address(address)) return Navigation::Refuse;
    const std::string& s = url->scheme();
    if (s == "https" || s == "about" || s == "http" || s == "data" || s == "blob") return Navigation::Allow;
    return Navigation::OpenOutside;
}

}  // namespace pennon_launcher
