#pragma once
// What the timelines ask of the character library: the library of a clip's
// movie, instances by id, the shape definition under an id, the character id
// of a placed object, and the root clip of a movie on the stage.
#include <cstdint>
#include <memory>
#include <optional>

#include "core/display/ops.hpp"
#include "gc/gc.hpp"
#include "wstr/common.hpp"

namespace pennon_core {
struct UpdateContext;
class TimelineInstances;
}  // namespace pennon_core
namespace pennon_library {
class MovieLibrary;
}

namespace pennon_timeline {

using pennon_display::DisplayObject;

// The library of the object's movie; none when the movie has none.
std::optional<pennon_gc::Gc<pennon_library::MovieLibrary>> movie_library(pennon_core::UpdateContext& ctx,
                                                                         const DisplayObject& o);
// A new display object of the id's character in the clip's movie; none
// (logged by the library) when the id names nothing.
std::optional<DisplayObject> instantiate_by_id(pennon_core::UpdateContext& ctx, const DisplayObject& clip,
                                               std::uint16_t id);
// A new display object of the character exported under the name in the
// clip's movie; none when the name is not exported.
std::optional<DisplayObject> instantiate_by_export_name(pennon_core::UpdateContext& ctx, const DisplayObject& clip,
                                                        const pennon_wstr::WString& name);
// The shape definition the clip's library holds under the id, if a shape.
std::shared_ptr<const pennon_display::GraphicShared> graphic_definition(pennon_core::UpdateContext& ctx,
                                                                        const DisplayObject& clip, std::uint16_t id);
// The character id of a placed object, where its kind has one.
std::optional<std::uint16_t> character_id(const DisplayObject& o);

// How the movie library makes the timelines' kinds (clips, both button
// kinds, morph shapes, videos) from its templates.
std::unique_ptr<pennon_core::TimelineInstances> make_timeline_instances();
// A player built without the timelines gets their instances and static
// text's fonts on its first use of them.
void ensure_timeline_instances(pennon_core::UpdateContext& ctx);

// The root clip of a movie on the stage at depth 0, playing, its timeline
// preloaded whole into the movie's library.
DisplayObject make_root_clip(pennon_core::UpdateContext& ctx, pennon_display::SwfMovie movie);

}  // namespace pennon_timeline
