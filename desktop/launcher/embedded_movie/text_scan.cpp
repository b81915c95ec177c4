#include "desktop/launcher/embedded_movie/text_scan.hpp"

namespace pennon_launcher::embedded_movie {

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = scan_lower(c);
    return out;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (scan_lower(a[i]) != scan_lower(b[i])) return false;
    return true;
}

std::size_t ifind(std::string_view hay, std::string_view needle, std::size_t from) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (ascii_iequal(hay.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

std::string_view trim_ascii(std::string_view s) {
    while (!s.empty() && scan_is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && scan_is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace pennon_launcher::embedded_movie
