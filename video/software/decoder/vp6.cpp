#include "video/software/decoder/vp6.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "memory/alloc_admission.hpp"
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
        return output(*last_, sink);
    }
    auto r = core_->decode_frame(*pool_, data, *parser_);
    if (!r) return std::unexpected(core_error(r.error()));
    last_ = std::move(r->first);
    return output(*last_, sink);
}

Result<void> Vp6Decoder::output(const vp6_core::PvVideoBuffer& picture, pennon_video::PictureSink& sink) {
    const std::size_t w = picture.info.width, h = picture.info.height;
    if ((w < width_ || h < height_) && !warned_small_) {
        warned_small_ = true;
        PENNON_WARN("pennon_video_software::decoder::vp6",
                    "A VP6 video frame is smaller than the bounds of the stream it belongs in. This is not supported.");
    }
    const auto cw = static_cast<std::uint16_t>((width_ + 1) / 2);
    const auto ch = static_cast<std::uint16_t>((height_ + 1) / 2);
    const std::size_t luma = std::size_t{width_} * height_;
    const std::size_t chroma = std::size_t{cw} * ch;
    const std::size_t length = luma + 2 * chroma + (with_alpha_ ? luma : 0);
    if (output_.size() != length) {
        if (refused_) return std::unexpected(refusal());
        // The stream's declared size, not the coded one, sets the picture: the
        // picture, the renderer's copy and its pixels are weighed before any
        // is made.
        const std::uint64_t weighed = 2 * std::uint64_t{length} + 4 * std::uint64_t{luma};
        if (weighed >= (std::uint64_t{1} << 20) &&
            !pennon_memory::alloc_admission::admits_weighed(weighed, pennon_memory::alloc_admission::Kind::Needed,
                                                            "a video picture padded to its stream's bounds")) {
            refused_ = true;
            return std::unexpected(refusal());
        }
        output_.assign(length, 0);
        windows_ = {};
    }
    // Each plane's window is written in place; what lies outside it was zeroed
    // when the window last changed, so the padding is not written again.
    struct Plane {
        std::size_t index, rows, at;
        std::uint16_t width, height;
    };
    const Plane planes[4] = {{0, h, 0, width_, height_},
                             {1, (h + 1) / 2, luma, cw, ch},
                             {2, (h + 1) / 2, luma + chroma, cw, ch},
                             {3, h, luma + 2 * chroma, width_, height_}};
    for (const auto& p : planes) {
        if (p.index == 3 && !with_alpha_) break;
        const std::size_t off = std::min(picture.offset(p.index), picture.data.size());
        const std::size_t stride = picture.stride(p.index);
        const std::size_t len = std::min(stride * p.rows, picture.data.size() - off);
        const auto plane = std::span<const std::uint8_t>(picture.data).subspan(off, len);
        const std::size_t rows = stride ? std::min<std::size_t>(p.height, plane.size() / stride) : 0;
        const std::size_t cols = std::min<std::size_t>(p.width, stride);
        auto& window = windows_[p.index];
        if (window.first != rows || window.second != cols) {
            std::fill_n(output_.begin() + static_cast<std::ptrdiff_t>(p.at), std::size_t{p.width} * p.height, 0);
            window = {rows, cols};
        }
        for (std::size_t r = 0; r < rows; ++r)
            std::copy_n(plane.begin() + static_cast<std::ptrdiff_t>(r * stride), cols,
                        output_.begin() + static_cast<std::ptrdiff_t>(p.at + r * p.width));
    }
    pennon_video::BitmapView view;
    view.data = output_;
    view.width = width_;
    view.height = height_;
    view.format = with_alpha_ ? pennon_render::BitmapFormat::Yuva420p : pennon_render::BitmapFormat::Yuv420p;
    sink.take(view);
    return {};
}

Error Vp6Decoder::refusal() const {
    return Error::text(
        fmt::format("The memory ceiling refused the {}x{} picture of the stream's bounds", width_, height_));
}

}  // namespace pennon_video_software::decoder::vp6
