/*
 * Finds a needle by trying each start position in turn and comparing without ASCII case.
 */
#include "desktop/launcher/embedded_movie/text_scan.hpp"

#include "base/text.hpp"

namespace pennon_launcher::embedded_movie {

std::size_t ifind(std::string_view hay, std::string_view needle, std::size_t from) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    // A needle of 3 in a hay of 5 is last tried at 2.
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
        if (pennon::equals_ignoring_ascii_case(hay.substr(i, needle.size()), needle)) return i;
    return std::string_view::npos;
}

}  // namespace pennon_launcher::embedded_movie
