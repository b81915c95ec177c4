#pragma once
// The video backend: the player hands it encoded frames of registered streams
// and gets back bitmaps registered with the render backend. Each stream has its
// own decoder; decoders hand their pictures to a sink as borrowed views.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "render/bitmap.hpp"
#include "swf/types/bitmap.hpp"
#include "video/error.hpp"
#include "video/slot_map.hpp"

namespace pennon_render {
class RenderBackend;
}

namespace pennon_video {

using swf::types::VideoCodec;
using swf::types::VideoDeblocking;

template <class T>
using Result = std::expected<T, Error>;

struct EncodedFrame {
    VideoCodec codec = VideoCodec::None;
    std::span<const std::uint8_t> data;  // borrowed for the call only
    std::uint32_t frame_id = 0;
    // FLV's VP6 size adjustment: columns (high nibble) and rows (low nibble)
    // the coded picture has past the shown one. Zero elsewhere.
    std::uint8_t size_adjust = 0;
};

enum class FrameDependency : std::uint8_t { None, Past };

// A decoded picture in one of the render core's layouts (Rgb, Yuv420p,
// Yuva420p), borrowing the decoder's buffer until the sink returns.
struct BitmapView {
    std::span<const std::uint8_t> data;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    pennon_render::BitmapFormat format = pennon_render::BitmapFormat::Rgb;

    // The byte length the layout needs for the size.
    static std::size_t expected_length(std::uint32_t width, std::uint32_t height, pennon_render::BitmapFormat f);
    // An owned copy for the renderer.
    pennon_render::Bitmap to_bitmap() const;
};

class PictureSink {
public:
    virtual void take(const BitmapView& picture) = 0;

protected:
    ~PictureSink() = default;
};

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    virtual Result<void> configure_decoder(std::span<const std::uint8_t> configuration) { return {}; }
    virtual Result<FrameDependency> preload_frame(const EncodedFrame& frame) = 0;
    // Calls the sink once per decoded picture before returning success.
    virtual Result<void> decode_frame_dyn(const EncodedFrame& frame, PictureSink& sink) = 0;
    // At the end of the stream: hands the sink the next picture the decoder
    // still holds back, if any (at most one per call).
    virtual Result<void> flush_frame_dyn(PictureSink& sink) { return {}; }
    // Before decoding resumes elsewhere in the stream: forgets the pictures
    // held back, which belong to the old place.
    virtual void drop_held_frames() {}
};

// Turns the one picture of a decode into a registered bitmap.
class PictureConversion {
public:
    virtual Result<pennon_render::BitmapInfo> convert(const BitmapView& picture) = 0;

protected:
    ~PictureConversion() = default;
};

// Runs a decode, converting the first picture; no picture is NoOutputFrame and
// more than one is MultipleOutputFrames.
Result<pennon_render::BitmapInfo> decode_frame(VideoDecoder& decoder, const EncodedFrame& frame,
                                               PictureConversion& conversion);
// The same for a flush: the next held-back picture, or NoOutputFrame.
Result<pennon_render::BitmapInfo> flush_frame(VideoDecoder& decoder, PictureConversion& conversion);

class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    // The frame count is accepted and ignored.
    virtual Result<VideoStreamHandle> register_video_stream(std::uint32_t num_frames, std::uint16_t width,
                                                            std::uint16_t height, VideoCodec codec,
                                                            VideoDeblocking deblocking) = 0;
    virtual Result<void> configure_video_stream_decoder(VideoStreamHandle stream,
                                                        std::span<const std::uint8_t> configuration) = 0;
    virtual Result<FrameDependency> preload_video_stream_frame(VideoStreamHandle stream, const EncodedFrame& frame) = 0;
    virtual Result<pennon_render::BitmapInfo> decode_video_stream_frame(VideoStreamHandle stream,
                                                                        const EncodedFrame& frame,
                                                                        pennon_render::RenderBackend& renderer) = 0;
    // At the end of a stream: the next picture its decoder held back, one per
    // call, then NoOutputFrame. Decoders that hold nothing back give none.
    virtual Result<pennon_render::BitmapInfo> flush_video_stream_frame(VideoStreamHandle stream,
                                                                       pennon_render::RenderBackend& renderer);
    // Before the stream is fed from another place (a seek): the pictures held
    // back are dropped.
    virtual Result<void> seek_video_stream(VideoStreamHandle stream) { return {}; }
};

// For hosts without video: hands out handles and decodes nothing.
class NullVideoBackend final : public VideoBackend {
public:
    Result<VideoStreamHandle> register_video_stream(std::uint32_t, std::uint16_t, std::uint16_t, VideoCodec,
                                                    VideoDeblocking) override;
    Result<void> configure_video_stream_decoder(VideoStreamHandle, std::span<const std::uint8_t>) override {
        return {};
    }
    Result<FrameDependency> preload_video_stream_frame(VideoStreamHandle, const EncodedFrame&) override {
        return FrameDependency::None;
    }
    Result<pennon_render::BitmapInfo> decode_video_stream_frame(VideoStreamHandle, const EncodedFrame&,
                                                                pennon_render::RenderBackend&) override {
        return std::unexpected(Error::of(ErrorKind::DecodingNotSupported));
    }

private:
    struct Empty {};
    SlotMap<Empty> streams_;
};

// The table-full answer of registration.
Error too_many_streams();

}  // namespace pennon_video
