#pragma once
// The start of a movie load: the target found again (an ActionScript 1/2
// target by its path of names), emptied and given a placeholder movie, and
// the ActionScript 3 "open".
#include <expected>
#include <string>

#include "core/loading/movie_events.hpp"
#include "url/url.hpp"

namespace pennon_loading {

struct Started {
    // The target is the stage's child at depth 0: the movie replaces the root.
    bool level0_target = false;
};

std::expected<Started, pennon_core::LoadError> start_movie_load(
    pennon_core::UpdateContext& ctx, LoaderHandle handle, const std::string& request_url,
    const std::expected<pennon_url::Url, pennon_url::ParseError>& resolved);

}  // namespace pennon_loading
