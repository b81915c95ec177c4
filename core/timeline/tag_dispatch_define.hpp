#pragma once
// The definition tags of preload: each reads its tag body, builds a library
// character and registers it in the movie's library under its id. A failing
// tag leaves nothing registered.
#include <cstdint>
#include <optional>

#include "core/timeline/define_target.hpp"
#include "core/timeline/tag_dispatch.hpp"

namespace pennon_timeline {

// The step of a definition tag (and of JPEGTables); none for other codes.
std::optional<PreloadTagResult> dispatch_define_tag(PreloadStep& step, swf::read::Reader& body, swf::TagCode code);

}  // namespace pennon_timeline
