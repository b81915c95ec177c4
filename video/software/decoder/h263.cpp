/*
 * Decodes Sorenson Spark H.263 frames into YUV 4:2:0 pictures. Preloading parses a frame's header
 * to report its dependency, while decoding advances the state that is kept between frames, so
 * frames must be decoded in stream order. The decoded picture is cropped into an output buffer,
 * optionally deblocked there and then handed to the sink. Errors of the inner decoder are wrapped
 * in H263Error.
 */
#include "video/software/decoder/h263.hpp"

#include <algorithm>

#include "video/h263/deblock.hpp"
#include "video/h263/decoder.hpp"
#include "video/h263/picture.hpp"

namespace pennon_video_software::decoder::h263 {

using pennon_video::Error;
using pennon_video::FrameDependency;
using pennon_video::Result;
namespace hd = h263_decoder;
using PT = hd::types::PictureTypeCode::Kind;

std::string H263Error::text() const {
    switch (kind_) {
        case Kind::NoPictureInVideoStream: return "Picture wasn't found in the video stream";
        // The inner error is left out here; debug() includes it.
        case Kind::DecoderError: return "Decoder error";
        case Kind::InvalidPictureType: return "Invalid picture type code: " + picture_type_.debug();
        case Kind::MissingWidthHeight: return "Picture is missing width and height details";
    }
    return {};
}

std::string H263Error::debug() const {
    switch (kind_) {
        case Kind::NoPictureInVideoStream: return "NoPictureInVideoStream";
        case Kind::DecoderError: return "DecoderError(" + inner_.debug() + ")";
        case Kind::InvalidPictureType: return "InvalidPictureType(" + picture_type_.debug() + ")";
        case Kind::MissingWidthHeight: return "MissingWidthHeight";
    }
    return {};
}

namespace {
Error boxed(H263Error e) { return Error::boxed(std::make_shared<H263Error>(std::move(e))); }
}  // namespace

// The setting is kept as a number, and decode_frame_dyn() compares it with 0 and 2, so the
// enumerator values matter.
H263Decoder::H263Decoder(pennon_video::VideoDeblocking deblocking)
    : state_(std::make_unique<hd::decoder::H263State>(hd::types::decoder_modes::SORENSON_SPARK)),
      deblocking_(static_cast<std::uint8_t>(deblocking)) {}

// Defined here, where decoder.hpp is included, because destroying the unique_ptr needs the
// complete H263State.
H263Decoder::~H263Decoder() = default;

// Uses its own reader and never touches state_, so preloading does not disturb the decoding
// sequence.
Result<FrameDependency> H263Decoder::preload_frame(const pennon_video::EncodedFrame& frame) {
    hd::parser::H263Reader reader(frame.data);
    auto picture = hd::parser::decode_picture(reader, hd::types::decoder_modes::SORENSON_SPARK, nullptr);
    if (!picture) return std::unexpected(boxed(H263Error::decoder(picture.error())));
    // Parsing can succeed and still find no picture, hence the second check on the inner value.
    if (!*picture) return std::unexpected(boxed(H263Error(H263Error::Kind::NoPictureInVideoStream)));
    const auto& type = (*picture)->picture_type;
    if (type.is(PT::IFrame)) return FrameDependency::None;
    if (type.is(PT::PFrame) || type.is(PT::DisposablePFrame)) return FrameDependency::Past;
    // Other types are refused although the parser knows them: a PbFrame gives "Invalid picture
    // type code: PbFrame".
    return std::unexpected(boxed(H263Error::invalid_picture_type(type)));
}

Result<void> H263Decoder::decode_frame_dyn(const pennon_video::EncodedFrame& frame, pennon_video::PictureSink& sink) {
    hd::parser::H263Reader reader(frame.data);
    if (auto r = state_->decode_next_picture(reader); !r) return std::unexpected(boxed(H263Error::decoder(r.error())));
    const hd::decoder::DecodedPicture* picture = state_->get_last_picture();
    if (!picture)
        return std::unexpected(boxed(H263Error::decoder(hd::error::Error::of(hd::error::Kind::InternalDecoderError))));
    auto size = picture->format.size();
    if (!size) return std::unexpected(boxed(H263Error(H263Error::Kind::MissingWidthHeight)));
    const std::uint32_t width = size->first;
    const std::uint32_t height = size->second;
    // Chroma planes have half the width, rounded up: 175 pixels need 88 samples. This is also
    // their row length in the filter calls.
    const std::size_t cw = (std::size_t{width} + 1) / 2;

    // Setting 0 follows the flag in the picture header, 2 filters regardless of it, and other
    // values leave the filter off.
    const bool filter =
        (deblocking_ == 0 && (picture->header.options & hd::types::modes::SORENSON_DEBLOCKING)) || deblocking_ == 2;
    const std::size_t expected =
        pennon_video::BitmapView::expected_length(width, height, pennon_render::BitmapFormat::Yuv420p);
    // The shown part of the picture; the planes go on to whole macroblocks.
    output_.resize(std::max(expected, picture->shown_size()));
    // The buffer was first made large enough for whichever is longer, the shown part or the
    // expected length, so the copy fits. The resize that follows sets it to the exact length for
    // the view.
    picture->copy_shown(output_);
    output_.resize(expected);
    if (filter) {
        const std::uint8_t strength = hd::decoder::deblocking_strength(picture->header.quantizer);
        // The planes lie one after another, luma first. For 176x144 that is 25344 bytes of luma
        // and twice 6336 of chroma, 38016 in all.
        const std::size_t luma = std::size_t{width} * height;
        const std::size_t chroma = cw * ((std::size_t{height} + 1) / 2);
        auto planes = std::span(output_);
        // Filters the copy in output_, not the picture held by state_, so later frames are not
        // predicted from filtered samples.
        h263_deblock::deblock_in_place(planes.first(luma), width, strength);
        h263_deblock::deblock_in_place(planes.subspan(luma, chroma), cw, strength);
        h263_deblock::deblock_in_place(planes.subspan(luma + chroma, chroma), cw, strength);
    }
    // The next decode overwrites output_, so its contents hold only until then.
    sink.take(pennon_video::BitmapView{output_, width, height, pennon_render::BitmapFormat::Yuv420p});
    return {};
}

}  // namespace pennon_video_software::decoder::h263
