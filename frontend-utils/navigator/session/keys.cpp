/*
 * Builds the text keys that tie a fetch to its recorded answers; the loose key is cut from the
 * strict one, so both shorten local files alike.
 */
#include "frontend-utils/navigator/session/keys.hpp"

#include <fmt/format.h>

namespace pennon_navigator::session {

std::string strict_key(std::string_view method, std::string_view url) {
    constexpr std::string_view file = "file://";
    if (!url.starts_with(file)) return fmt::format("{} {}", method, url);
    const std::string_view after = url.substr(file.size());
    const std::string_view path = after.substr(0, after.find_first_of("?#"));
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The query runs to the URL's end, so a fragment behind it stays in the strict key.
    const auto q = url.find('?');
    const std::string_view query = q == std::string_view::npos ? std::string_view() : url.substr(q);
    return fmt::format("{} file:///{}{}", method, name, query);
}

std::string loose_key(std::string_view method, std::string_view url) {
    std::string key = strict_key(method, url);
    const auto cut = key.find_first_of("?#");
    if (cut != std::string::npos) key.resize(cut);
    return key;
}

}  // namespace pennon_navigator::session
