#pragma once
// The content of the leaf kinds: shapes and morph shapes through their meshes,
// bitmaps and video frames through the renderer's bitmap handles.
#include <cstdint>
#include <optional>

#include "core/render_display/render_context.hpp"

namespace pennon_display {
class DisplayObject;
}
namespace pennon_bitmap {
class BitmapRawData;
}

namespace pennon_render_display {

// A shape definition's mesh at the drawing scale, made when its cache asks.
void render_graphic_mesh(const pennon_display::DisplayObject& o, RenderContext& ctx);
// A morph shape's frame at its ratio; never culled.
void render_morph_shape(const pennon_display::DisplayObject& o, RenderContext& ctx);

// A video's decoded frame, as its source keeps it.
struct VideoFrame {
    pennon_render::BitmapHandle handle;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// What one video object remembers between drawings.
struct VideoDrawState {
    // "Video has no decoded frame to render." was said since the last frame.
    bool said_no_frame = false;
};
// The frame stretched over the video's display size (pixels) under the top
// transform. A frame with no pixels on a side draws nothing; a missing frame
// is logged once (when `expects_frame`) until a frame is drawn.
void draw_video_frame(RenderContext& ctx, const std::optional<VideoFrame>& frame, std::uint32_t display_width,
                      std::uint32_t display_height, bool smoothing, bool expects_frame, VideoDrawState& state);

// What video objects give the drawing.
struct VideoView {
    // None: the video is not connected to a stream.
    bool connected = false;
    std::optional<VideoFrame> frame;
    bool smoothing = false;
    // A missing frame is worth a line (a NetStream, or a SWF stream with a codec).
    bool expects_frame = false;
    std::uint32_t display_width = 0, display_height = 0;
    VideoDrawState* state = nullptr;
};
// The view of a Video showing an embedded (DefineVideoStream) stream or a
// NetStream; none for a video without a source.
std::optional<VideoView> swf_video_view(const pennon_display::DisplayObject& o);

}  // namespace pennon_render_display
