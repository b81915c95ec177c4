/*
 * Tells a movie by its content type or extension, resolves its address against a base, reads a
 * page's title and splits flashvars into pairs.
 */
#include "base/text.hpp"
#include "desktop/launcher/embedded_movie/embedded_movie.hpp"
#include "desktop/launcher/embedded_movie/text_scan.hpp"

namespace pennon_launcher::embedded_movie {

bool is_movie(std::string_view address, std::optional<std::string_view> content_type) {
    // A given content type decides alone: a .swf address sent as text/html is no movie.
    if (content_type) {
        std::string type = pennon::ascii_lowercase(*content_type);
        return type == "application/x-shockwave-flash" || type == "application/futuresplash";
    }
    // Query and fragment are cut first, so "/a.SWF?v=2" gives "/a.SWF" and then matches as ".swf".
    std::string_view path = address.substr(0, address.find_first_of("?#"));
    if (path.size() < 4) return false;
    std::string tail = pennon::ascii_lowercase(path.substr(path.size() - 4));
    return tail == ".swf" || tail == ".spl";
}

std::optional<EmbeddedMovie> movie_at(const pennon_url::Url& base, std::string_view text,
                                      std::optional<std::string> flashvars, std::optional<std::string> name) {
    auto url = pennon_url::Url::parse(text, &base);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) return std::nullopt;
    // Empty flashvars are stored as none, so a set value in a movie made here holds text.
    if (flashvars && flashvars->empty()) flashvars.reset();
    return EmbeddedMovie{std::move(*url), std::move(flashvars), std::move(name)};
}

std::optional<std::string> page_title(std::string_view page) {
    std::size_t open = ifind(page, "<title");
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t gt = page.find('>', open);
    if (gt == std::string_view::npos) return std::nullopt;
    // Searching from after the tag's '>' keeps attributes of the opening tag out of the title.
    std::size_t close = ifind(page, "</title", gt + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string title = decode(pennon::trim_ascii_space(page.substr(gt + 1, close - gt - 1)));
    // A blank title counts as none.
    if (title.empty()) return std::nullopt;
    return title;
}

std::vector<std::pair<std::string, std::string>> EmbeddedMovie::parameters() const {
    if (!flashvars) return {};
    return pennon_url::parse_form_urlencoded(*flashvars);
}

}  // namespace pennon_launcher::embedded_movie
