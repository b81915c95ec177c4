// What a Video shows: an embedded stream's decoded picture stretched to the
// stream's declared size, or a NetStream's last frame. The view is installed
// with the stage renderer.
#include "core/display/video_object.hpp"
#include "core/render_display/render_kinds.hpp"

namespace pennon_render_display {
namespace {

// A NetStream's last decoded frame over the video's size (the frame's own
// size for a video made without one).
VideoView net_stream_video_view(const pennon_display::VideoRecord& r,
                                const std::shared_ptr<pennon_display::NetStreamPictures>& pictures) {
    VideoView v;
    v.connected = pictures != nullptr;
    v.expects_frame = true;
    if (const auto picture = pictures ? pictures->picture() : std::nullopt)
        v.frame = VideoFrame{picture->handle, picture->width, picture->height};
    v.display_width = r.width_px != 0 ? r.width_px : (v.frame ? v.frame->width : 0);
    v.display_height = r.height_px != 0 ? r.height_px : (v.frame ? v.frame->height : 0);
    return v;
}

}  // namespace

std::optional<VideoView> swf_video_view(const pennon_display::DisplayObject& o) {
    if (o.kind() != pennon_display::Kind::Video) return std::nullopt;
    const auto* r = &*o.as<pennon_display::VideoRecord>();
    if (const auto* ns = std::get_if<std::shared_ptr<pennon_display::NetStreamPictures>>(&r->source))
        return net_stream_video_view(*r, *ns);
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
