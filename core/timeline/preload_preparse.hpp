#pragma once
// The hand-off from the movie's background pre-parse to the define steps of
// preload: the worker's result for a tag's place in the body, when there is
// one of the kind asked for.
#include <optional>

#include "core/common/preparse.hpp"
#include "core/timeline/tag_dispatch.hpp"

namespace pennon_timeline {

// The pre-parsed summary of a DefineShape body (waiting while a worker is on
// it); none without a pre-parse, for a tag it did not list, or a result of
// another kind, and the body is then parsed on the spot.
std::optional<pennon_common::preparse::ShapeSummary> take_preparsed_shape(const PreloadStep& step,
                                                                          const swf::read::Reader& body);

}  // namespace pennon_timeline
