// Video: attachVideo plays a NetStream's pictures in a video display object;
// width and height read the size of its decoded frames. The size getters are
// the lazy prototype table: the player puts them when the timeline makes the
// first video object for Video's prototype of the moment.
#include "base/log.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/video_object.hpp"
#include "core/streams/net_stream.hpp"
#include "core/streams/stream_pictures.hpp"

namespace pennon_core::avm1::globals::video {

namespace {

constexpr std::string_view kVideoTarget = "pennon_core::avm1::globals::video";

std::optional<DisplayObject> video_of(Object self) {
    if (!self || self.native().kind != NativeObject::Kind::Video) return std::nullopt;
    return display_of(self);
}

Result<Value> video_attach_video(Activation& a, Object self, std::span<const Value> args) {
    const auto v = video_of(self);
    if (!v) return Value();
    const Object source = PENNON_TRY(arg(args, 0).coerce_to_object_or_bare(a));
    const NativeObject& n = source.native();
    if (n.kind == NativeObject::Kind::NetStream && n.handle) {
        const auto stream = n.handle.downcast_unchecked<pennon_streams::NetStreamData>();
        pennon_display::attach_net_stream(*v, stream->pictures);
        return Value();
    }
    PENNON_WARN(kVideoTarget, "Cannot use object of type {} as video source", source.debug());
    return Value();
}

Result<Value> video_size(Object self, bool width) {
    const auto v = video_of(self);
    if (!v) return Value();
    const auto size = pennon_display::video_decoded_size(*v);
    if (!size) return Value::number(0);
    return Value::number(width ? size->first : size->second);
}

Result<Value> video_width(Activation&, Object self, std::span<const Value>) { return video_size(self, true); }
Result<Value> video_height(Activation&, Object self, std::span<const Value>) { return video_size(self, false); }

}  // namespace

namespace {

constexpr Member kMembers[] = {
    method("attachVideo", video_attach_video, attr::DONT_ENUM | attr::DONT_DELETE | attr::VERSION_6),
};

constexpr Member kLazyMembers[] = {
    getter("width", video_width, attr::VERSION_6),
    getter("height", video_height, attr::VERSION_6),
};

}  // namespace

constexpr ClassBinding binding{.name = "Video", .prototype = kMembers, .lazy_prototype = kLazyMembers};

}  // namespace pennon_core::avm1::globals::video
