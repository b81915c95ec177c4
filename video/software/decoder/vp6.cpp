/*
 * Runs VP6 frames through the core decoder and packs the shown part of each picture into one
 * planar buffer without row padding. The first frame's header is read ahead of decoding for the
 * macroblock counts that size the core. After that each decoded picture is kept in last_ and sent
 * through output(), and a frame without data shows last_ again. output() works out the shown size,
 * asks for memory when a large buffer has to change size, and copies the planes for the sink.
 */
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

// The inner error shows up only in the messages of DecoderError, so the other kinds leave it at
// the default.
Error fail(Vp6Error::Kind k, vp6_core::DecoderError inner = vp6_core::DecoderError::Bug) {
    return Error::boxed(std::make_shared<Vp6Error>(k, inner));
}
Error core_error(vp6_core::DecoderError e) { return fail(Vp6Error::Kind::DecoderError, e); }

}  // namespace

void crop(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> plane, std::size_t stride, std::uint16_t width,
          std::uint16_t height) {
    // A zero stride gives no rows, which avoids the division and leaves the whole window zero. For
    // a plane of stride 16 with 8 rows, a 20x10 window gets 8 rows of 16 bytes plus 4 zeros, then
    // 2 * 20 zeros: 200 bytes.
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

// Defined here because the unique_ptr members need the complete core types, which the header only
// forward-declares.
Vp6Decoder::~Vp6Decoder() = default;

Result<FrameDependency> Vp6Decoder::preload_frame(const pennon_video::EncodedFrame& frame) {
    // With alpha, 3 bytes come before the colour data. A frame with nothing after them is one that
    // decoding treats as a skip, so it depends on the past; otherwise a clear top bit marks a
    // frame that stands alone.
    const std::size_t at = with_alpha_ ? 3 : 0;
    if (frame.data.size() <= at) return FrameDependency::Past;
    return (frame.data[at] & 0x80) ? FrameDependency::Past : FrameDependency::None;
}

Result<void> Vp6Decoder::decode_frame_dyn(const pennon_video::EncodedFrame& frame, pennon_video::PictureSink& sink) {
    auto data = frame.data;
    const bool skip = data.empty() || (with_alpha_ && data.size() <= 3);
    if (!started_) {
        // The offset is capped at the data's size, since subspan may not start past the end.
        auto colour = data.subspan(std::min<std::size_t>(data.size(), with_alpha_ ? 3 : 0));
        if (colour.size() < 4) return std::unexpected(core_error(vp6_core::DecoderError::ShortData));
        auto bc = vp6_duck::BoolCoder::make(colour);
        if (!bc) return std::unexpected(core_error(bc.error()));
        // The header is read with a copy, so parser_ is unchanged when the same frame goes to
        // decode_frame.
        vp6_duck::VP6BR probe = *parser_;
        auto hdr = probe.parse_header(colour, *bc);
        if (!hdr) return std::unexpected(core_error(hdr.error()));
        // Macroblocks are 16 pixels a side: 22 by 18 of them make 352x288.
        if (auto r = core_->init(*pool_, std::size_t{hdr->mb_w} * 16, std::size_t{hdr->mb_h} * 16); !r)
            return std::unexpected(core_error(r.error()));
        // Set only after init succeeds, so a failed start is tried again with the next frame.
        started_ = true;
    }
    // Stored before the skip test, so a repeated picture is cut by the adjustment of the frame
    // that repeats it.
    adjust_ = frame.size_adjust;
    if (skip) {
        // Reached when the core has started but no picture has been decoded yet, as after a failed
        // first decode. An empty frame before the start reports ShortData instead.
        if (!last_) return std::unexpected(fail(Vp6Error::Kind::UnexpectedSkipFrame));
        return output(*last_, sink);
    }
    auto r = core_->decode_frame(*pool_, data, *parser_);
    if (!r) return std::unexpected(core_error(r.error()));
    // Replaced only on success: after a failed frame, a skip still shows the last good picture.
    last_ = std::move(r->first);
    return output(*last_, sink);
}

namespace {

// The shown extent of one dimension: the coded one cut to the stream's bound
// when it has one, else less FLV's adjustment (a coded picture is whole
// macroblocks, so at least 16 against an adjustment of at most 15).
std::uint32_t shown_extent(std::size_t coded, std::uint16_t bound, unsigned adjust) {
    // A bound cuts but never enlarges: 368 coded against 360 gives 360, against 400 it stays 368.
    if (bound != 0) return static_cast<std::uint32_t>(std::min<std::size_t>(coded, bound));
    return static_cast<std::uint32_t>(coded > adjust ? coded - adjust : coded);
}

}  // namespace

Result<void> Vp6Decoder::output(const vp6_core::PvVideoBuffer& picture, pennon_video::PictureSink& sink) {
    const std::size_t w = picture.info.width, h = picture.info.height;
    if (((width_ != 0 && w < width_) || (height_ != 0 && h < height_)) && !warned_small_) {
        warned_small_ = true;
        PENNON_WARN("pennon_video_software::decoder::vp6",
                    "A VP6 video frame is smaller than the bounds of the stream it belongs in. This is not supported.");
    }
    // The picture is never larger than what the frames code: a stream's
    // declared size only cuts it.
    const std::uint32_t sw = shown_extent(w, width_, adjust_ >> 4);
    const std::uint32_t sh = shown_extent(h, height_, adjust_ & 0x0F);
    // Chroma is halved rounding up, so an odd width of 175 still gets 88 columns.
    const std::size_t cw = (std::size_t{sw} + 1) / 2, ch = (std::size_t{sh} + 1) / 2;
    const std::size_t luma = std::size_t{sw} * sh;
    const std::size_t chroma = cw * ch;
    // The planes lie back to back. At 176x144 that is 25344 + 2 * 6336 = 38016 bytes, and 63360
    // with alpha.
    const std::size_t length = luma + 2 * chroma + (with_alpha_ ? luma : 0);
    if (output_.size() != length) {
        if (refused_ == std::pair{sw, sh}) return std::unexpected(refusal(sw, sh));
        // The picture, the renderer's copy and its pixels are weighed before
        // any is made.
        const std::uint64_t weighed = 2 * std::uint64_t{length} + 4 * std::uint64_t{luma};
        if (weighed >= (std::uint64_t{1} << 20) &&
            !pennon_memory::alloc_admission::admits_weighed(weighed, pennon_memory::alloc_admission::Kind::Needed,
                                                            "a VP6 video picture")) {
            // Remembers just the latest refused size; a refusal of another size replaces it.
            refused_ = {sw, sh};
            return std::unexpected(refusal(sw, sh));
        }
        output_.resize(length);
    }
    struct Plane {
        std::size_t index, rows, cols, at;
    };
    const Plane planes[4] = {
        {0, sh, sw, 0}, {1, ch, cw, luma}, {2, ch, cw, luma + chroma}, {3, sh, sw, luma + 2 * chroma}};
    for (const auto& p : planes) {
        if (p.index == 3 && !with_alpha_) break;
        const std::size_t off = picture.offset(p.index);
        const std::size_t stride = picture.stride(p.index);
        // Planes are whole macroblocks, so the shown window always lies inside.
        if (stride < p.cols || off > picture.data.size() || (picture.data.size() - off) / stride < p.rows)
            return std::unexpected(core_error(vp6_core::DecoderError::Bug));
        // Source rows are stride bytes apart and output rows p.cols, so the padding is dropped
        // here.
        for (std::size_t r = 0; r < p.rows; ++r)
            std::copy_n(picture.data.begin() + static_cast<std::ptrdiff_t>(off + r * stride), p.cols,
                        output_.begin() + static_cast<std::ptrdiff_t>(p.at + r * p.cols));
    }
    pennon_video::BitmapView view;
    // Borrows output_, which the next picture overwrites.
    view.data = output_;
    view.width = sw;
    view.height = sh;
    view.format = with_alpha_ ? pennon_render::BitmapFormat::Yuva420p : pennon_render::BitmapFormat::Yuv420p;
    sink.take(view);
    return {};
}

Error Vp6Decoder::refusal(std::uint32_t width, std::uint32_t height) const {
    return Error::text(fmt::format("The memory ceiling refused a {}x{} VP6 picture", width, height));
}

}  // namespace pennon_video_software::decoder::vp6
