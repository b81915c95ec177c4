// What a Video of an embedded stream shows: its decoded picture stretched to
// the stream's declared size. The view is installed with the stage renderer.
#include "core/display/video_object.hpp"
#include "core/render_display/render_kinds.hpp"

namespace pennon_render_display {

std::optional<VideoView> swf_video_view(const pennon_display::DisplayObject& o) {
    if (o.kind() != pennon_display::Kind::Video) return std::nullopt;
    const auto* r = &*o.as<pennon_display::VideoRecord>();
    const auto* swf = std::get_if<std::shared_ptr<pennon_display::SwfVideoSource>>(&r->source);
    if (!swf || !*swf) return std::nullopt;
    const auto& def = (*swf)->definition;
    VideoView v;
    v.connected = r->stream.has_value();
    if (r->decoded)
        v.frame = VideoFrame{r->decoded->picture.handle, r->decoded->picture.width, r->decoded->picture.height};
    v.smoothing = def.is_smoothed;
    v.expects_frame = def.codec != swf::types::VideoCodec::None;
    v.display_width = r->width_px;
    v.display_height = r->height_px;
    return v;
}

}  // namespace pennon_render_display
