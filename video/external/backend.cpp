/*
 * Turns calls on a stream handle into calls on whichever decoder stands behind it. Registration
 * stores one of two things in streams_: a decoder with its bitmap for H.264, or the handle the
 * software backend gave for another codec. Later calls look the caller's handle up there first,
 * fail with VideoStreamIsNotRegistered if it is unknown, and then branch on the kind of entry.
 * Pictures from owned decoders pass through OwnedConversion into the stream's bitmap, while
 * proxied streams leave that work to software_.
 */
#include "video/external/backend.hpp"

#include "base/try.hpp"
#include "video/external/decoder/avcodec_h264.hpp"
#include "video/external/decoder/h264.hpp"

namespace pennon_video_external {

using pennon_video::Error;
using pennon_video::ErrorKind;
using pennon_video::Result;
using pennon_video::VideoStreamHandle;

// libavcodec decodes every profile exactly and baseline streams faster than
// OpenH264 does; OpenH264 serves when libavcodec has no H.264 decoder.
Result<std::unique_ptr<pennon_video::VideoDecoder>> ExternalVideoBackend::make_h264_decoder() const {
    // A failure here isn't reported: it only moves the choice on to OpenH264, so a caller sees
    // either that decoder's own error or the general one below.
    auto avcodec = decoder::avcodec::AvcodecH264Decoder::create();
    if (avcodec) return std::unique_ptr<pennon_video::VideoDecoder>(std::move(*avcodec));
    if (!codec_) return std::unexpected(Error::text("No H.264 decoder available"));
    // create takes its codec by value, so the stream's decoder gets a copy and codec_ stays in
    // place for the next H.264 stream.
    return std::unique_ptr<pennon_video::VideoDecoder>(PENNON_TRY(decoder::h264::H264Decoder::create(*codec_)));
}

// The decoder or inner stream is made before anything goes into streams_, so a failure there
// leaves no entry behind. For H.264 the frame count, size and deblocking go unused.
Result<VideoStreamHandle> ExternalVideoBackend::register_video_stream(std::uint32_t num_frames, std::uint16_t width,
                                                                      std::uint16_t height,
                                                                      pennon_video::VideoCodec codec,
                                                                      pennon_video::VideoDeblocking deblocking) {
    ProxyOrStream entry;
    if (codec == pennon_video::VideoCodec::H264) {
        entry = Owned{PENNON_TRY(make_h264_decoder()), {}};
    } else {
        auto inner = PENNON_TRY(software_.register_video_stream(num_frames, width, height, codec, deblocking));
        // This handle means something only to software_. Callers get the handle of the entry that
        // wraps it, and the two must not be mixed up.
        entry = inner;
    }
    auto h = streams_.insert(std::move(entry));
    if (!h) return std::unexpected(pennon_video::too_many_streams());
    return *h;
}

Result<void> ExternalVideoBackend::configure_video_stream_decoder(VideoStreamHandle stream,
                                                                  std::span<const std::uint8_t> configuration) {
    auto* e = streams_.get(stream);
    if (!e) return std::unexpected(Error::of(ErrorKind::VideoStreamIsNotRegistered));
    auto* owned = std::get_if<Owned>(e);
    // A proxied stream takes no configuration from here: the bytes are ignored and the call
    // succeeds.
    if (!owned) return {};
    return owned->decoder->configure_decoder(configuration);
}

Result<pennon_video::FrameDependency> ExternalVideoBackend::preload_video_stream_frame(
    VideoStreamHandle stream, const pennon_video::EncodedFrame& frame) {
    auto* e = streams_.get(stream);
    if (!e) return std::unexpected(Error::of(ErrorKind::VideoStreamIsNotRegistered));
    if (auto* owned = std::get_if<Owned>(e)) return owned->decoder->preload_frame(frame);
    // For a proxied stream the stored inner handle leads to the software decoder, which is then
    // asked directly. The second check covers an inner handle software_ no longer knows.
    auto* decoder = software_.decoder_of(std::get<VideoStreamHandle>(*e));
    if (!decoder) return std::unexpected(Error::of(ErrorKind::VideoStreamIsNotRegistered));
    return decoder->preload_frame(frame);
}

namespace {

// Ties one stream's bitmap and the current renderer together for the length of a single decode or
// flush. It holds references only, so it must not outlive the call that builds it on the stack.
class OwnedConversion final : public pennon_video::PictureConversion {
public:
    OwnedConversion(pennon_video_software::StreamBitmap& bitmap, pennon_render::RenderBackend& renderer)
        : bitmap_(bitmap), renderer_(renderer) {}
    Result<pennon_render::BitmapInfo> convert(const pennon_video::BitmapView& picture) override {
        return pennon_video_software::picture_to_bitmap(picture, bitmap_, renderer_, false);
    }

private:
    pennon_video_software::StreamBitmap& bitmap_;
    pennon_render::RenderBackend& renderer_;
};

}  // namespace

Result<pennon_render::BitmapInfo> ExternalVideoBackend::decode_video_stream_frame(
    VideoStreamHandle stream, const pennon_video::EncodedFrame& frame, pennon_render::RenderBackend& renderer) {
    auto* e = streams_.get(stream);
    if (!e) return std::unexpected(Error::of(ErrorKind::VideoStreamIsNotRegistered));
    // The inner handle goes on, not the caller's: software_ numbers its streams by itself.
    if (auto* proxied = std::get_if<VideoStreamHandle>(e))
        return software_.decode_video_stream_frame(*proxied, frame, renderer);
    auto& owned = std::get<Owned>(*e);
    OwnedConversion conversion(owned.bitmap, renderer);
    return pennon_video::decode_frame(*owned.decoder, frame, conversion);
}

// Follows the same two paths as decoding but without an encoded frame: an owned decoder gives out
// a picture it still holds.
Result<pennon_render::BitmapInfo> ExternalVideoBackend::flush_video_stream_frame(
    VideoStreamHandle stream, pennon_render::RenderBackend& renderer) {
    auto* e = streams_.get(stream);
    if (!e) return std::unexpected(Error::of(ErrorKind::VideoStreamIsNotRegistered));
    if (auto* proxied = std::get_if<VideoStreamHandle>(e))
        return software_.flush_video_stream_frame(*proxied, renderer);
    auto& owned = std::get<Owned>(*e);
    OwnedConversion conversion(owned.bitmap, renderer);
    return pennon_video::flush_frame(*owned.decoder, conversion);
}

Result<void> ExternalVideoBackend::seek_video_stream(VideoStreamHandle stream) {
    auto* e = streams_.get(stream);
    if (!e) return std::unexpected(Error::of(ErrorKind::VideoStreamIsNotRegistered));
    if (auto* proxied = std::get_if<VideoStreamHandle>(e)) return software_.seek_video_stream(*proxied);
    // Pictures from before the seek must not come out after it. The decoder keeps its
    // configuration, so the stream goes on without a new configure call.
    std::get<Owned>(*e).decoder->drop_held_frames();
    return {};
}

}  // namespace pennon_video_external
