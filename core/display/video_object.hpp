#pragma once
// The Video display object: shows the frames of a stream embedded in the
// movie (decoding forward from the right keyframe when it seeks) or of a
// NetStream.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "core/display/kinds.hpp"
#include "render/bitmap.hpp"
#include "swf/types/bitmap.hpp"
#include "video/backend.hpp"

namespace pennon_display {

// A DefineVideoStream and where each of its frames lies in the movie's data;
// shared by the library's template and its instances.
struct SwfVideoSource {
    swf::types::DefineVideoStream definition;
    // Frame number to the byte range of its VideoFrame data in the movie.
    std::map<std::uint32_t, std::pair<std::size_t, std::size_t>> frames;
};

// The pictures of a NetStream, as the stream keeps them.
class NetStreamPictures {
public:
    virtual ~NetStreamPictures() = default;
    virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> decoded_size() const = 0;
    // The frame to show; none before the first decoded frame.
    virtual std::optional<pennon_render::BitmapInfo> picture() const { return std::nullopt; }
    // Where the pictures come from (the stream's resolved URL); empty when
    // nothing was played by name.
    virtual std::string source_url() const { return {}; }
};

struct VideoRecord : LeafRecord {
    explicit VideoRecord(SwfMovie movie) : LeafRecord(Kind::Video, movie) {}
    std::variant<std::monostate, std::shared_ptr<SwfVideoSource>, std::shared_ptr<NetStreamPictures>> source;
    // None until instantiated; the frame to show once it is.
    std::optional<pennon_video::VideoStreamHandle> stream;
    std::uint32_t frame_when_instantiated = 0;
    std::set<std::uint32_t> keyframes;
    struct Decoded {
        std::uint32_t frame = 0;
        pennon_render::BitmapInfo picture;
    };
    std::optional<Decoded> decoded;
    // The error the last failed decode logged: the same one again (a refusal
    // that holds for every frame) is not logged again until a decode succeeds.
    std::string last_error;
};

// What a seek decodes with.
struct VideoDecoding {
    pennon_video::VideoBackend& video;
    pennon_render::RenderBackend& renderer;
};

// A video of an embedded stream (its size from the definition).
DisplayObject make_swf_video(pennon_gc::Mutation& mc, SwfMovie movie, std::shared_ptr<SwfVideoSource> source);
// A new instance of a library template: its base copied, the same stream
// definition and frame table, not yet instantiated.
DisplayObject instantiate_swf_video(pennon_gc::Mutation& mc, const DisplayObject& tmpl);
// A video showing a NetStream's pictures.
DisplayObject make_net_stream_video(pennon_gc::Mutation& mc, SwfMovie movie,
                                    std::shared_ptr<NetStreamPictures> pictures);
// Shows a NetStream's pictures from now on (attachVideo, attachNetStream);
// none detaches the video.
void attach_net_stream(const DisplayObject& video, std::shared_ptr<NetStreamPictures> pictures);
// Registers the stream, preloads its frames (finding the keyframes) and shows
// the frame a seek asked for before (0 when instantiated again).
void instantiate_video_stream(const DisplayObject& video, const VideoDecoding& with);
// Shows frame `frame` modulo the frame count; true when the picture changed
// (the player must redraw).
bool seek_video(const DisplayObject& video, const VideoDecoding& with, std::uint32_t frame);
void seek_video(pennon_core::UpdateContext& ctx, const DisplayObject& video, std::uint32_t frame);
// Records where a VideoFrame tag's data lies in the movie's data.
void preload_swf_frame(const DisplayObject& video, const swf::types::VideoFrame& tag);
std::optional<std::pair<std::uint32_t, std::uint32_t>> video_decoded_size(const DisplayObject& video);

}  // namespace pennon_display
