#pragma once
// What the movie library asks of the timelines: a new instance of a kind
// they run (movie clips, morph shapes, both button kinds, embedded videos)
// from its library template. The timelines answer
// (`pennon_timeline::install_timelines`); without them such a kind comes out
// as a copy of the template's leaf.
#include <optional>

namespace pennon_display {
class DisplayObject;
}
namespace pennon_common::tag_utils {
class SwfMovie;
}

namespace pennon_core {

struct UpdateContext;

class TimelineInstances {
public:
    virtual ~TimelineInstances() = default;
    // None for a template of a kind the timelines don't run.
    virtual std::optional<pennon_display::DisplayObject> instantiate(UpdateContext& ctx,
                                                                     const pennon_common::tag_utils::SwfMovie& movie,
                                                                     const pennon_display::DisplayObject& tmpl) = 0;
};

}  // namespace pennon_core
