#pragma once
// The preload steps of tags that define no character: frame labels and
// scenes, ActionScript 3 code and class bindings, init actions, exports and
// imports, JPEG tables, stream sound and script limits.
#include "core/timeline/tag_dispatch.hpp"

namespace pennon_timeline {

// The step of `code` when it is one of these tags; other codes are charged
// without effect.
PreloadTagResult dispatch_frame_tag(PreloadStep& step, swf::read::Reader& body, swf::TagCode code);

}  // namespace pennon_timeline
