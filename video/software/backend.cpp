/*
 * Connects software decoders to the renderer. Registering a stream picks a decoder for its codec
 * and stores it with an empty bitmap in a slot; the returned handle leads later calls back to that
 * slot. Preloading asks the decoder what a frame depends on, while decoding also passes a
 * conversion that writes the picture to the stream's bitmap. Failures come back as error results.
 */
#include "video/software/backend.hpp"

#include "render/backend.hpp"
#include "video/software/decoder/h263.hpp"
#include "video/software/decoder/screen.hpp"
#include "video/software/decoder/vp6.hpp"

namespace pennon_video_software {

using pennon_video::Error;
using pennon_video::ErrorKind;
using pennon_video::Result;
using pennon_video::VideoCodec;

Result<pennon_render::BitmapInfo> picture_to_bitmap(const pennon_video::BitmapView& picture, StreamBitmap& bitmap,
                                                    pennon_render::RenderBackend& renderer, bool check_remaking) {
    const bool same_geometry =
        bitmap.width == picture.width && bitmap.height == picture.height && bitmap.format == picture.format;
    // The handle is tested first because needs_remaking() is called through it.
    const bool reuse = bitmap.handle && same_geometry && !(check_remaking && bitmap.handle->needs_remaking());
    if (reuse) {
        auto r = renderer.update_texture(bitmap.handle, picture.to_bitmap(),
                                         pennon_render::PixelRegion::for_whole_size(picture.width, picture.height));
        // An error leaves the StreamBitmap as it was, so the next frame goes through the same
        // choice again.
        if (!r) return std::unexpected(Error::bitmap(std::move(r.error())));
    } else {
        auto h = renderer.register_bitmap(picture.to_bitmap());
        if (!h) return std::unexpected(Error::bitmap(std::move(h.error())));
        // Stored only after registration succeeds, with handle and geometry replaced together.
        // When a stream goes from 320x240 to 160x120, the next 160x120 frame then matches and is
        // updated in place.
        bitmap = StreamBitmap{std::move(*h), picture.width, picture.height, picture.format};
    }
    return pennon_render::BitmapInfo{bitmap.handle, picture.width, picture.height};
}

// The frame count is ignored, and the size is passed to the VP6 decoder only. An unsupported codec
// returns before the insertion, so it takes no slot.
Result<pennon_video::VideoStreamHandle> SoftwareVideoBackend::register_video_stream(
    std::uint32_t, std::uint16_t width, std::uint16_t height, VideoCodec codec,
    pennon_video::VideoDeblocking deblocking) {
    std::unique_ptr<pennon_video::VideoDecoder> decoder;
    switch (codec) {
        case VideoCodec::H263: decoder = std::make_unique<decoder::h263::H263Decoder>(deblocking); break;
        case VideoCodec::ScreenVideo: decoder = std::make_unique<decoder::screen::ScreenVideoDecoder>(); break;
        case VideoCodec::Vp6:
        case VideoCodec::Vp6WithAlpha:
            decoder = std::make_unique<decoder::vp6::Vp6Decoder>(codec == VideoCodec::Vp6WithAlpha, width, height);
            break;
        default: return std::unexpected(Error::unsupported_codec(codec));
    }
    auto h = streams_.insert(VideoStream{std::move(decoder), {}});
    if (!h) return std::unexpected(pennon_video::too_many_streams());
    return *h;
}

// The decoder lives on the heap, so this pointer stays valid when a later registration makes the
// slot table grow. The stream still owns it.
pennon_video::VideoDecoder* SoftwareVideoBackend::decoder_of(pennon_video::VideoStreamHandle stream) {
    auto* s = streams_.get(stream);
    return s ? s->decoder.get() : nullptr;
}

Result<pennon_video::FrameDependency> SoftwareVideoBackend::preload_video_stream_frame(
    pennon_video::VideoStreamHandle stream, const pennon_video::EncodedFrame& frame) {
    auto* s = streams_.get(stream);
    if (!s) return std::unexpected(Error::of(ErrorKind::VideoStreamIsNotRegistered));
    return s->decoder->preload_frame(frame);
}

namespace {

// Holds references only, and the stream lives inside the slot table, where an insertion may move
// it. Create one per decode call and do not keep it.
class StreamConversion final : public pennon_video::PictureConversion {
public:
    StreamConversion(VideoStream& stream, pennon_render::RenderBackend& renderer)
        : stream_(stream), renderer_(renderer) {}
    Result<pennon_render::BitmapInfo> convert(const pennon_video::BitmapView& picture) override {
        // Passes true so that a bitmap the renderer wants remade is registered anew instead of
        // updated.
        return picture_to_bitmap(picture, stream_.bitmap, renderer_, true);
    }

private:
    VideoStream& stream_;
    pennon_render::RenderBackend& renderer_;
};

}  // namespace

Result<pennon_render::BitmapInfo> SoftwareVideoBackend::decode_video_stream_frame(
    pennon_video::VideoStreamHandle stream, const pennon_video::EncodedFrame& frame,
    pennon_render::RenderBackend& renderer) {
    auto* s = streams_.get(stream);
    if (!s) return std::unexpected(Error::of(ErrorKind::VideoStreamIsNotRegistered));
    StreamConversion conversion(*s, renderer);
    return pennon_video::decode_frame(*s->decoder, frame, conversion);
}

}  // namespace pennon_video_software
