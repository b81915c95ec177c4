/*
 * Turns a game's address into the movies to play. page_fetch requests the page with redirects
 * followed, makes a user message of a failed request or a status outside 200 to 299, and hands a
 * good answer to movies_of_answer. That function searches a text answer for embedded movies, and
 * plays the answer's own address when the answer isn't text but counts as a movie.
 * special_page_loader makes no request; it is the fallback a caller can try once page_fetch has
 * failed.
 */
#include "base/text.hpp"
#include "desktop/launcher/embedded_movie/text_scan.hpp"
#include "desktop/launcher/start/http_request.hpp"
#include "desktop/launcher/start/page_access.hpp"

#include <fmt/format.h>

namespace pennon_launcher {

using embedded_movie::EmbeddedMovie;

PageMovies movie_alone(pennon_url::Url url) {
    return PageMovies{EmbeddedMovie{std::move(url), std::nullopt, std::nullopt}, {}, std::nullopt, false};
}

std::expected<PageMovies, pennon::Error> movies_of_answer(const pennon_url::Url& final_url,
                                                          const std::optional<std::string>& content_type,
                                                          const std::string& body) {
    std::optional<std::string> type;
    if (content_type) {
        std::string_view t = *content_type;
        // Parameters are cut off and case is folded, so "Text/HTML; charset=utf-8" becomes
        // "text/html". Without a semicolon, find gives npos and substr keeps the whole value.
        type = pennon::ascii_lowercase(pennon::trim_ascii_space(t.substr(0, t.find(';'))));
    }
    if (type && type->starts_with("text/")) {
        std::string page = pennon_url::utf8_lossy(body);
        std::vector<EmbeddedMovie> found = EmbeddedMovie::find_all(page, final_url);
        if (found.empty()) return std::unexpected(pennon::Error("Couldn't find the game on its page."));
        PageMovies movies{std::move(found.front()),
                          {},
                          embedded_movie::page_title(page),
                          page.find("function toggleSbS") != std::string::npos};
        // The first movie found was moved into the main slot above, so the companions start at the
        // second; a page with one movie gets none.
        movies.companions.assign(std::make_move_iterator(found.begin() + 1), std::make_move_iterator(found.end()));
        return movies;
    }
    std::string href = final_url.href();
    // The address is also judged without the served type, so a type that is_movie turns down
    // doesn't rule out an address it accepts by itself.
    if ((type && embedded_movie::is_movie(href, *type)) || embedded_movie::is_movie(href, std::nullopt))
        return movie_alone(final_url);
    return std::unexpected(pennon::Error("Couldn't find the game on its page."));
}

std::expected<PageMovies, pennon::Error> page_fetch(const pennon_url::Url& game,
                                                    const std::optional<std::string>& cookie) {
    std::string host = game.host().value_or("");
    HttpRequest request;
    request.follow = true;
    request.timeout = std::chrono::seconds(20);
    request.max_body = 4194304;
    request.cookie = cookie;
    auto answer = http_request(game, request);
    // A failure while reading the body means the host did answer, so it is told apart before the
    // general "couldn't reach" message.
    if (!answer && answer.error().in_body)
        return std::unexpected(
            pennon::Error(fmt::format("Couldn't read the game's page from {}: {}", host, answer.error().text)));
    if (!answer) return std::unexpected(pennon::Error(fmt::format("Couldn't reach {}: {}", host, answer.error().text)));
    if (answer->status < 200 || answer->status > 299)
        return std::unexpected(
            pennon::Error(fmt::format("{} answered {}.", host, status_text(answer->status, answer->reason))));
    return movies_of_answer(answer->final_url, answer->content_type, answer->body);
}

std::optional<PageMovies> special_page_loader(const pennon_url::Url& game) {
    std::string href = game.href();
    // Query and fragment don't count in the comparison: "page?x=1#top" is compared as "page". With
    // neither present, find_first_of gives npos and min keeps the full length.
    href.resize(std::min(href.size(), href.find_first_of("?#")));
    if (href != PENNON_LAUNCHER_SPECIAL_PAGE) return std::nullopt;
    auto loader = pennon_url::Url::parse(PENNON_LAUNCHER_SPECIAL_LOADER);
    if (!loader) return std::nullopt;
    return movie_alone(std::move(*loader));
}

}  // namespace pennon_launcher
