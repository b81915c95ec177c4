#include "video/backend.hpp"

#include "base/try.hpp"

namespace pennon_video {

using pennon_render::BitmapFormat;

std::size_t BitmapView::expected_length(std::uint32_t width, std::uint32_t height, BitmapFormat f) {
    std::size_t luma = std::size_t{width} * height;
    std::size_t chroma = ((std::size_t{width} + 1) / 2) * ((std::size_t{height} + 1) / 2);
    switch (f) {
        case BitmapFormat::Rgb: return luma * 3;
        case BitmapFormat::Rgba: return luma * 4;
        case BitmapFormat::Yuv420p: return luma + 2 * chroma;
        case BitmapFormat::Yuva420p: return 2 * luma + 2 * chroma;
    }
    return 0;
}

pennon_render::Bitmap BitmapView::to_bitmap() const {
    pennon_render::Bitmap b;
    b.data.assign(data.begin(), data.end());
    b.width = width;
    b.height = height;
    b.format = format;
    std::size_t want = expected_length(width, height, format);
    if (b.data.size() != want) b.resize_data(want);
    return b;
}

namespace {

class FirstPictureSink final : public PictureSink {
public:
    explicit FirstPictureSink(PictureConversion& conversion)
        : conversion_(conversion), result_(std::unexpected(Error::of(ErrorKind::NoOutputFrame))) {}
    void take(const BitmapView& picture) override {
        if (seen_) {
            result_ = std::unexpected(Error::of(ErrorKind::MultipleOutputFrames));
            return;
        }
        seen_ = true;
        result_ = conversion_.convert(picture);
    }
    Result<pennon_render::BitmapInfo> result() && { return std::move(result_); }

private:
    PictureConversion& conversion_;
    bool seen_ = false;
    Result<pennon_render::BitmapInfo> result_;
};

}  // namespace

Result<pennon_render::BitmapInfo> decode_frame(VideoDecoder& decoder, const EncodedFrame& frame,
                                               PictureConversion& conversion) {
    FirstPictureSink sink(conversion);
    PENNON_TRY_VOID(decoder.decode_frame_dyn(frame, sink));
    return std::move(sink).result();
}

Result<pennon_render::BitmapInfo> flush_frame(VideoDecoder& decoder, PictureConversion& conversion) {
    FirstPictureSink sink(conversion);
    PENNON_TRY_VOID(decoder.flush_frame_dyn(sink));
    return std::move(sink).result();
}

Result<pennon_render::BitmapInfo> VideoBackend::flush_video_stream_frame(VideoStreamHandle,
                                                                         pennon_render::RenderBackend&) {
    return std::unexpected(Error::of(ErrorKind::NoOutputFrame));
}

Error too_many_streams() { return Error::text("Too many video streams"); }

Result<VideoStreamHandle> NullVideoBackend::register_video_stream(std::uint32_t, std::uint16_t, std::uint16_t,
                                                                  VideoCodec, VideoDeblocking) {
    auto h = streams_.insert(Empty{});
    if (!h) return std::unexpected(too_many_streams());
    return *h;
}

}  // namespace pennon_video
