#pragma once
// The two requests of a start: whether the game's site wants a sign-in
// first, and the movies of the game's page.
#include "base/error.hpp"
#include "desktop/launcher/start/game.hpp"
#include "url/url.hpp"

#include <expected>
#include <optional>
#include <string>

namespace pennon_launcher {

// The gate's sign-in address when the site redirects there; none otherwise
// (also on any failure).
std::optional<pennon_url::Url> access_check(const pennon_url::Url& game, const std::optional<std::string>& cookie);

// True when a redirect target is the gate's sign-in.
bool is_sign_in(const pennon_url::Url& target);

// The page's movies, or the message for the user.
std::expected<PageMovies, pennon::Error> page_fetch(const pennon_url::Url& game,
                                                    const std::optional<std::string>& cookie);

// The movies of an answer (after redirects): a page read by the movie
// finder, or the answer's address played as a movie.
std::expected<PageMovies, pennon::Error> movies_of_answer(const pennon_url::Url& final_url,
                                                          const std::optional<std::string>& content_type,
                                                          const std::string& body);

// The loader movie stands in when this one page can't be read.
std::optional<PageMovies> special_page_loader(const pennon_url::Url& game);

// Just the address as the movie.
PageMovies movie_alone(pennon_url::Url url);

}  // namespace pennon_launcher
