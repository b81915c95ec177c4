/*
 * Fetches the shape summary already worked out for a tag body, using the body's place within the
 * movie's bytes as the key.
 */
#include "core/timeline/preload_preparse.hpp"

#include <variant>

#include "core/timeline/preload_env.hpp"

namespace pennon_timeline {

std::optional<pennon_common::preparse::ShapeSummary> take_preparsed_shape(const PreloadStep& step,
                                                                          const swf::read::Reader& body) {
    const auto* movie = step.env ? step.env->movie : nullptr;
    // The data pointer is tested before bytes() is called on the movie below.
    if (!movie || !movie->preparse || !movie->data) return std::nullopt;
    auto got = movie->preparse->take(movie->bytes(), body.as_slice());
    if (!got) return std::nullopt;
    if (auto* shape = std::get_if<pennon_common::preparse::ShapeSummary>(&*got)) return *shape;
    return std::nullopt;
}

}  // namespace pennon_timeline
