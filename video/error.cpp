#include "video/error.hpp"

namespace pennon_video {

Error Error::seeking_before_decoding(std::uint32_t frame) {
    Error e = of(ErrorKind::SeekingBeforeDecoding);
    e.frame = frame;
    return e;
}

Error Error::unsupported_codec(swf::types::VideoCodec codec) {
    Error e = of(ErrorKind::UnsupportedCodec);
    e.codec = codec;
    return e;
}

Error Error::bitmap(pennon_render::Error cause) {
    Error e = of(ErrorKind::BitmapError);
    e.bitmap_error = std::move(cause);
    return e;
}

Error Error::boxed(std::shared_ptr<const BoxedError> cause) {
    Error e = of(ErrorKind::DecoderError);
    e.decoder = std::move(cause);
    return e;
}

Error Error::text(std::string message) { return boxed(std::make_shared<TextError>(std::move(message))); }

const char* video_codec_name(swf::types::VideoCodec codec) {
    switch (codec) {
        case swf::types::VideoCodec::None: return "None";
        case swf::types::VideoCodec::H263: return "H263";
        case swf::types::VideoCodec::ScreenVideo: return "ScreenVideo";
        case swf::types::VideoCodec::Vp6: return "Vp6";
        case swf::types::VideoCodec::Vp6WithAlpha: return "Vp6WithAlpha";
        case swf::types::VideoCodec::ScreenVideoV2: return "ScreenVideoV2";
        case swf::types::VideoCodec::H264: return "H264";
    }
    return "Unknown";
}

std::string Error::display() const {
    switch (kind) {
        case ErrorKind::SeekingBeforeDecoding:
            return fmt::format("Attempted to seek to omitted frame {} without prior decoded frame", frame);
        case ErrorKind::UnsupportedCodec:
            return fmt::format("Unsupported video codec type: {}", video_codec_name(codec));
        case ErrorKind::VideoStreamIsNotRegistered: return "Video stream is not registered";
        case ErrorKind::BitmapError: return "Couldn't create bitmap for video frame";
        case ErrorKind::DecodingNotSupported: return "Video decoding isn't supported";
        case ErrorKind::NoOutputFrame: return "Video decoder didn't produce an output frame";
        case ErrorKind::MultipleOutputFrames: return "Video decoder produced multiple output frames";
        case ErrorKind::DecoderError: return decoder ? decoder->text() : std::string("Decoder error");
    }
    return {};
}

}  // namespace pennon_video
