/*
 * Builds video display objects and turns seeks into decodes. While no stream is registered, a seek
 * only stores the wanted frame; instantiate_video_stream registers the stream, preloads the frame
 * table and then replays that seek. preload_swf_frame fills the table, and a frame added after
 * instantiation can be decoded but is missing from the keyframe set. The decoded frame kept in the
 * record is both the picture shown and the point from which the next seek chooses where to start.
 */
#include "core/display/video_object.hpp"

#include "base/log.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"

namespace pennon_display {
namespace {

constexpr const char* kVideoObjectTarget = "pennon_display::video";

// The record is dereferenced without a test, so the caller must know the object is a video;
// attach_net_stream checks the kind first.
VideoRecord& record(const DisplayObject& video) { return const_cast<VideoRecord&>(*video.as<VideoRecord>()); }

std::span<const std::uint8_t> frame_bytes(const DisplayObject& video, std::pair<std::size_t, std::size_t> range) {
    const auto data = video.base().movie->bytes();
    // Both bounds are checked because subspan is undefined past the end. A range {90, 120} in 100
    // bytes gives an empty span, and the frame then goes to the decoder without data.
    if (range.first > range.second || range.second > data.size()) return {};
    return data.subspan(range.first, range.second - range.first);
}

// Decodes frame m of the embedded stream; true when the picture changed.
bool decode_frame(const DisplayObject& video, const VideoDecoding& with, std::uint32_t m) {
    auto& r = record(video);
    const auto* swf = std::get_if<std::shared_ptr<SwfVideoSource>>(&r.source);
    if (!r.stream || !swf) {
        PENNON_ERROR(kVideoObjectTarget, "Attempted to seek uninstantiated video stream.");
        return false;
    }
    const auto& source = **swf;
    pennon_video::Result<pennon_render::BitmapInfo> result;
    // With table entries 0, 1 and 3, decoding 2 after 1 stores the picture of 1 under number 2, so
    // 3 then counts as the next frame in line.
    if (auto it = source.frames.find(m); it != source.frames.end()) {
        const pennon_video::EncodedFrame frame{source.definition.codec, frame_bytes(video, it->second), m};
        result = with.video.decode_video_stream_frame(*r.stream, frame, with.renderer);
    } else if (r.decoded) {
        // An omitted frame repeats the picture shown.
        result = r.decoded->picture;
    } else {
        result = std::unexpected(pennon_video::Error::seeking_before_decoding(m));
    }
    if (!result) {
        auto text = result.error().display();
        if (text != r.last_error) {
            PENNON_ERROR(kVideoObjectTarget, "Got error when seeking to video frame {}: {}", m, text);
            r.last_error = std::move(text);
        }
        // The decoded frame is left alone on failure: the old picture stays up and the next seek
        // still measures from the last frame that worked.
        return false;
    }
    r.last_error.clear();
    // For an omitted frame, result holds its own copy of the picture, so replacing decoded here
    // doesn't read from what it overwrites.
    r.decoded = VideoRecord::Decoded{m, std::move(*result)};
    invalidate_cached_bitmap(video);
    return true;
}

}  // namespace

DisplayObject make_swf_video(pennon_gc::Mutation& mc, SwfMovie movie, std::shared_ptr<SwfVideoSource> source) {
    auto rec = mc.alloc<VideoRecord>(movie);
    auto& r = const_cast<VideoRecord&>(*rec);
    // The size must be read before the source is moved into the record, which leaves the local
    // pointer empty.
    r.width_px = source->definition.width;
    r.height_px = source->definition.height;
    r.source = std::move(source);
    return DisplayObject(Kind::Video, rec.erase().downcast_unchecked<DisplayObjectBase>());
}

DisplayObject instantiate_swf_video(pennon_gc::Mutation& mc, const DisplayObject& tmpl) {
    const auto& from = *tmpl.as<VideoRecord>();
    auto rec = mc.alloc<VideoRecord>(from.movie);
    auto& r = rec.write(mc);
    clone_base(r, from);
    r.width_px = from.width_px;
    r.height_px = from.height_px;
    // The source is shared, so a frame preloaded later through the template is seen by its
    // instances. The stream, keyframes and decoded picture stay empty, which lets each instance
    // register and seek on its own.
    r.source = from.source;
    return DisplayObject(Kind::Video, rec.erase().downcast_unchecked<DisplayObjectBase>());
}

DisplayObject make_net_stream_video(pennon_gc::Mutation& mc, SwfMovie movie,
                                    std::shared_ptr<NetStreamPictures> pictures) {
    auto rec = mc.alloc<VideoRecord>(movie);
    const_cast<VideoRecord&>(*rec).source = std::move(pictures);
    return DisplayObject(Kind::Video, rec.erase().downcast_unchecked<DisplayObjectBase>());
}

void attach_net_stream(const DisplayObject& video, std::shared_ptr<NetStreamPictures> pictures) {
    if (video.kind() != Kind::Video) return;
    auto& r = record(video);
    if (pictures) r.source = std::move(pictures);
    else r.source = std::monostate{};
    // Frames come from the new source only: the embedded stream is set up again if it returns.
    r.stream.reset();
    r.keyframes.clear();
    // A decoded frame kept from the old stream would let a later seek return early or start
    // partway in, although the new stream had decoded nothing.
    r.decoded.reset();
}

void instantiate_video_stream(const DisplayObject& video, const VideoDecoding& with) {
    auto& r = record(video);
    const auto* swf = std::get_if<std::shared_ptr<SwfVideoSource>>(&r.source);
    if (!swf) return;
    // The copied pointer keeps the definition and the frame table alive for the whole function.
    const auto source = *swf;
    const auto& def = source->definition;
    // No stream is registered for this codec, so later seeks go on being stored and nothing is
    // decoded.
    if (def.codec == swf::types::VideoCodec::None) return;
    auto stream = with.video.register_video_stream(def.num_frames, def.width, def.height, def.codec, def.deblocking);
    if (!stream) {
        PENNON_ERROR(kVideoObjectTarget, "Got error when post-instantiating video: {}", stream.error().display());
        return;
    }
    std::set<std::uint32_t> keyframes;
    for (const auto& [number, range] : source->frames) {
        const pennon_video::EncodedFrame frame{def.codec, frame_bytes(video, range), number};
        auto dependency = with.video.preload_video_stream_frame(*stream, frame);
        if (!dependency) {
            PENNON_ERROR(kVideoObjectTarget, "Got error when pre-loading video frame: {}",
                         dependency.error().display());
            // A frame that fails to preload doesn't stop the others. It never becomes a keyframe,
            // but a seek passing over it still tries to decode it.
            continue;
        }
        // A frame that depends on no other is a place where decoding can begin.
        if (*dependency == pennon_video::FrameDependency::None) keyframes.insert(number);
    }
    std::uint32_t target = r.frame_when_instantiated;
    if (r.stream) {
        PENNON_WARN(kVideoObjectTarget, "Reinstantiating already-instantiated video stream!");
        target = 0;
    }
    // The stream has to be stored before the seek below, which would otherwise only remember its
    // target and decode nothing.
    r.stream = *stream;
    r.keyframes = std::move(keyframes);
    seek_video(video, with, target);
}

bool seek_video(const DisplayObject& video, const VideoDecoding& with, std::uint32_t n) {
    auto& r = record(video);
    if (!r.stream) {
        r.frame_when_instantiated = n;
        return false;
    }
    const auto* swf = std::get_if<std::shared_ptr<SwfVideoSource>>(&r.source);
    if (!swf) return false;
    const std::uint32_t count = (*swf)->definition.num_frames;
    // With 10 frames, a seek to 12 shows frame 2. The test for 0 keeps the modulo from dividing by
    // zero.
    n = count == 0 ? 0 : n % count;
    std::optional<std::uint32_t> last;
    if (r.decoded) last = r.decoded->frame;
    // An empty optional never equals a number, so the first seek to frame 0 still decodes.
    if (last == n) return false;
    std::uint32_t start;
    if (n == 0 || (last && *last + 1 == n)) {
        start = n;
    } else {
        std::uint32_t k = 0;
        // upper_bound finds the first keyframe past n, so the one before it is the last at or
        // before n; without one, decoding starts at 0.
        if (auto it = r.keyframes.upper_bound(n); it != r.keyframes.begin()) k = *std::prev(it);
        // Going on from the last frame is chosen only when no keyframe lies nearer to n. With
        // keyframes 0, 10 and 20: from 12 to 17 it resumes at 13, from 5 to 17 it jumps to 10, and
        // from 17 back to 12 it starts again at 10.
        start = (last && *last < n && k <= *last) ? *last + 1 : k;
    }
    bool changed = false;
    // Frames between start and n are decoded in order because later ones may build on them. The
    // result is true if at least one succeeded, even when frame n itself failed.
    for (std::uint64_t m = start; m <= n; ++m) changed |= decode_frame(video, with, static_cast<std::uint32_t>(m));
    return changed;
}

void seek_video(pennon_core::UpdateContext& ctx, const DisplayObject& video, std::uint32_t frame) {
    if (seek_video(video, VideoDecoding{ctx.video, ctx.renderer}, frame)) ctx.needs_render = true;
}

void preload_swf_frame(const DisplayObject& video, const swf::types::VideoFrame& tag) {
    auto& r = record(video);
    const auto* swf = std::get_if<std::shared_ptr<SwfVideoSource>>(&r.source);
    if (!swf) return;
    const auto movie = video.base().movie->bytes();
    const auto* begin = movie.data();
    const auto* data = tag.data.data();
    std::pair<std::size_t, std::size_t> range{0, 0};
    // Compared as addresses: data from elsewhere gets the empty range.
    const auto at = reinterpret_cast<std::uintptr_t>(data), lo = reinterpret_cast<std::uintptr_t>(begin);
    // The range is kept as offsets from the start of the movie's data. With the movie at 1000 and
    // 500 bytes long, a tag of 50 bytes at 1100 gives {100, 150}.
    if (data && begin && at >= lo && at + tag.data.size() <= lo + movie.size())
        range = {at - lo, at - lo + tag.data.size()};
    auto& frames = (*swf)->frames;
    if (frames.contains(tag.frame_num)) PENNON_WARN(kVideoObjectTarget, "Duplicate frame {}", tag.frame_num);
    // The last tag with a given number wins; a duplicate is logged but still replaces the earlier
    // range.
    frames[tag.frame_num] = range;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> video_decoded_size(const DisplayObject& video) {
    const auto& r = *video.as<VideoRecord>();
    if (std::holds_alternative<std::shared_ptr<SwfVideoSource>>(r.source)) {
        // The size is that of the decoded picture, not the one in the definition, so there is none
        // before the first successful decode.
        if (!r.decoded) return std::nullopt;
        return std::pair{r.decoded->picture.width, r.decoded->picture.height};
    }
    if (const auto* ns = std::get_if<std::shared_ptr<NetStreamPictures>>(&r.source)) return (*ns)->decoded_size();
    return std::nullopt;
}

}  // namespace pennon_display
