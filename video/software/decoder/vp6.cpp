#include "video/software/decoder/vp6.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "video/vp6/decoder.hpp"

namespace pennon_video_software::decoder::vp6 {

using pennon_video::Error;
using pennon_video::FrameDependency;
using pennon_video::Result;

std::string Vp6Error::text() const {
    switch (kind_) {
        case Kind::DecoderError: return "Decoder error: " + std::string(vp6_core::decoder_error_name(inner_));
        case Kind::UnexpectedSkipFrame: return "Unexpected skip frame";
        case Kind::InvalidBufferType: return "Invalid buffer type";
    }
    return {};
}

std::string Vp6Error::debug() const {
    switch (kind_) {
        case Kind::DecoderError: return "DecoderError(" + std::string(vp6_core::decoder_error_name(inner_)) + ")";
        case Kind::UnexpectedSkipFrame: return "UnexpectedSkipFrame";
        case Kind::InvalidBufferType: return "InvalidBufferType";
    }
    return {};
}

namespace {

Error fail(Vp6Error::Kind k, vp6_core::DecoderError inner = vp6_core::DecoderError::Bug) {
    return Error::boxed(std::make_shared<Vp6Error>(k, inner));
}
Error core_error(vp6_core::DecoderError e) { return fail(Vp6Error::Kind::DecoderError, e); }

}  // namespace

void crop(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> plane, std::size_t stride, std::uint16_t width,
          std::uint16_t height) {
    const std::size_t rows = stride ? std::min<std::size_t>(height, plane.size() / stride) : 0;
    const std::size_t cols = std::min<std::size_t>(width, stride);
    for (std::size_t r = 0; r < rows; ++r) {
        const auto row = plane.subspan(r * stride, cols);
        out.insert(out.end(), row.begin(), row.end());
        out.insert(out.end(), width - cols, 0);
    }
    out.insert(out.end(), (height - rows) * std::size_t{width}, 0);
}

Vp6Decoder::Vp6Decoder(bool with_alpha, std::uint16_t width, std::uint16_t height)
    : core_(std::make_unique<vp6_duck::VP56Decoder>(with_alpha)),
      pool_(std::make_unique<vp6_core::PvVideoBufferPool>()),
      parser_(std::make_unique<vp6_duck::VP6BR>()),
      width_(width),
      height_(height),
      with_alpha_(with_alpha) {}

Vp6Decoder::~Vp6Decoder() = default;

Result<FrameDependency> Vp6Decoder::preload_frame(const pennon_video::EncodedFrame& frame) {
    const std::size_t at = with_alpha_ ? 3 : 0;
    if (frame.data.size() <= at) return FrameDependency::Past;
    return (frame.data[at] & 0x80) ? FrameDependency::Past : FrameDependency::None;
}

Result<void> Vp6Decoder::decode_frame_dyn(const pennon_video::EncodedFrame& frame, pennon_video::PictureSink& sink) {
    auto data = frame.data;
    const bool skip = data.empty() || (with_alpha_ && data.size() <= 3);
    if (!started_) {
        auto colour = data.subspan(std::min<std::size_t>(data.size(), with_alpha_ ? 3 : 0));
        if (colour.size() < 4) return std::unexpected(core_error(vp6_core::DecoderError::ShortData));
        auto bc = vp6_duck::BoolCoder::make(colour);
        if (!bc) return std::unexpected(core_error(bc.error()));
        vp6_duck::VP6BR probe = *parser_;
        auto hdr = probe.parse_header(colour, *bc);
        if (!hdr) return std::unexpected(core_error(hdr.error()));
        if (auto r = core_->init(*pool_, std::size_t{hdr->mb_w} * 16, std::size_t{hdr->mb_h} * 16); !r)
            return std::unexpected(core_error(r.error()));
        started_ = true;
    }
    if (skip) {
        if (!last_) return std::unexpected(fail(Vp6Error::Kind::UnexpectedSkipFrame));
        output(*last_, sink);
        return {};
    }
    auto r = core_->decode_frame(*pool_, data, *parser_);
    if (!r) return std::unexpected(core_error(r.error()));
    last_ = std::move(r->first);
    output(*last_, sink);
    return {};
}

void Vp6Decoder::output(const vp6_core::PvVideoBuffer& picture, pennon_video::PictureSink& sink) {
    const std::size_t w = picture.info.width, h = picture.info.height;
    if ((w < width_ || h < height_) && !warned_small_) {
        warned_small_ = true;
        PENNON_WARN("pennon_video_software::decoder::vp6",
                    "A VP6 video frame is smaller than the bounds of the stream it belongs in. This is not supported.");
    }
    const auto cw = static_cast<std::uint16_t>((width_ + 1) / 2);
    const auto ch = static_cast<std::uint16_t>((height_ + 1) / 2);
    auto plane = [&](std::size_t c, std::size_t rows) {
        const std::size_t off = picture.offset(c), stride = picture.stride(c);
        const std::size_t len = std::min(stride * rows, picture.data.size() - std::min(off, picture.data.size()));
        return std::make_tuple(
            std::span<const std::uint8_t>(picture.data).subspan(std::min(off, picture.data.size()), len), stride);
    };
    output_.clear();
    auto [y, ys] = plane(0, h);
    crop(output_, y, ys, width_, height_);
    auto [u, us] = plane(1, (h + 1) / 2);
    crop(output_, u, us, cw, ch);
    auto [v, vs] = plane(2, (h + 1) / 2);
    crop(output_, v, vs, cw, ch);
    if (with_alpha_) {
        auto [a, as] = plane(3, h);
        crop(output_, a, as, width_, height_);
    }
    pennon_video::BitmapView view;
    view.data = output_;
    view.width = width_;
    view.height = height_;
    view.format = with_alpha_ ? pennon_render::BitmapFormat::Yuva420p : pennon_render::BitmapFormat::Yuv420p;
    sink.take(view);
}

}  // namespace pennon_video_software::decoder::vp6
