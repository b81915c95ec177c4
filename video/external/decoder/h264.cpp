/*
 * Decodes one H.264 stream through an OpenH264 instance that create() makes and the destructor
 * takes down. configure_decoder() reads the length size and passes on the parameter sets, so it
 * has to come before decoding. Each frame is rebuilt in scratch_ with start codes and given to the
 * library, and a finished picture goes to the sink through hand_over. A length_size_ of 0 marks a
 * decoder not yet configured, and every later call checks for it.
 */
#include "video/external/decoder/h264.hpp"

#include <cstring>

#include <fmt/core.h>

#include "video/external/decoder/i420.hpp"
#include "video/external/decoder/openh264_table.hpp"

namespace pennon_video_external::decoder::h264 {

using pennon_video::Error;
using pennon_video::FrameDependency;
using pennon_video::Result;

namespace {
// OpenH264 finds units by these byte-stream markers, not by length prefixes. Parameter sets get
// the four-byte form and units within a frame the three-byte one.
constexpr std::uint8_t kStartCode4[] = {0, 0, 0, 1};
constexpr std::uint8_t kStartCode3[] = {0, 0, 1};
Error text(std::string s) { return Error::text(std::move(s)); }

// Hands the library's I420 picture to the sink as one Yuv420p picture.
Result<void> hand_over(unsigned char* const planes[3], const SBufferInfo& info, std::vector<std::uint8_t>& scratch,
                       pennon_video::PictureSink& sink) {
    const auto& buffer = info.UsrData.sSystemBuffer;
    if (buffer.iFormat != videoFormatI420)
        return std::unexpected(text(fmt::format("Unexpected output format: {}", static_cast<int>(buffer.iFormat))));
    // The library gives one stride for luma and one that serves both chroma planes.
    StridedI420 picture{
        {planes[0], planes[1], planes[2]}, buffer.iStride[0], buffer.iStride[1], buffer.iWidth, buffer.iHeight};
    hand_over_i420(picture, scratch, sink);
    return {};
}
}  // namespace

// The instance is owned by hand until the H264Decoder takes it over, so a failed Initialize has to
// destroy it here.
Result<std::unique_ptr<H264Decoder>> H264Decoder::create(openh264::OpenH264Codec codec) {
    ISVCDecoder* instance = nullptr;
    int rc = codec.table().create_decoder(&instance);
    if (rc != 0 || !instance) return std::unexpected(text(fmt::format("Couldn't create an H.264 decoder: {}", rc)));
    SDecodingParam params{};
    long init = instance->Initialize(&params);
    if (init != 0) {
        codec.table().destroy_decoder(instance);
        return std::unexpected(text(fmt::format("Couldn't initialise the H.264 decoder: {}", init)));
    }
    return std::unique_ptr<H264Decoder>(new H264Decoder(std::move(codec), instance));
}

H264Decoder::~H264Decoder() {
    // The instance goes before the codec clone, so the library outlives it.
    instance_->Uninitialize();
    // The destructor's body runs before the members are destroyed, so codec_ and its function
    // table are still there for this call.
    codec_.table().destroy_decoder(instance_);
}

// Reads one SPS and one PPS out of the record, checking the size before each field is read. With
// SPS length bytes 00 0A, the SPS takes bytes 8 to 17, the PPS count is at 18, its length at 19
// and 20, and its data starts at 21. A PPS of 4 bytes then needs a record of at least 25.
Result<void> H264Decoder::configure_decoder(std::span<const std::uint8_t> record) {
    auto too_short = [] { return std::unexpected(text("The decoder configuration record is too short")); };
    if (record.empty()) return too_short();
    if (record[0] != 1) return std::unexpected(text("Invalid configuration version"));
    if (record.size() < 6) return too_short();
    length_size_ = static_cast<std::uint8_t>((record[4] & 3) + 1);
    scratch_.clear();
    // Counts other than one are refused, zero included, and the same holds for the PPS count
    // below.
    if ((record[5] & 0x1F) != 1) return std::unexpected(text("More than one SPS is not supported"));
    if (record.size() < 8) return too_short();
    std::size_t sps = (std::size_t{record[6]} << 8) | record[7];
    if (record.size() < 8 + sps + 1) return too_short();
    scratch_.insert(scratch_.end(), std::begin(kStartCode4), std::end(kStartCode4));
    scratch_.insert(scratch_.end(), record.begin() + 8, record.begin() + 8 + static_cast<std::ptrdiff_t>(sps));
    std::size_t at = 8 + sps;
    if (record[at] != 1) return std::unexpected(text("More than one PPS is not supported"));
    if (record.size() < at + 3) return too_short();
    std::size_t pps = (std::size_t{record[at + 1]} << 8) | record[at + 2];
    if (record.size() < at + 3 + pps) return too_short();
    scratch_.insert(scratch_.end(), std::begin(kStartCode4), std::end(kStartCode4));
    scratch_.insert(scratch_.end(), record.begin() + static_cast<std::ptrdiff_t>(at + 3),
                    record.begin() + static_cast<std::ptrdiff_t>(at + 3 + pps));
    // The call needs somewhere to report a picture, but parameter sets alone bring none, so both
    // are dropped.
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    SBufferInfo info{};
    instance_->DecodeFrameNoDelay(scratch_.data(), static_cast<int>(scratch_.size()), planes, &info);
    return {};
}

// Judges by the first NAL unit alone, whose type is in the low five bits of its header: 0x65 gives
// 5, an IDR picture that stands on its own, while 0x41 gives 1 and depends on earlier frames.
Result<FrameDependency> H264Decoder::preload_frame(const pennon_video::EncodedFrame& frame) {
    if (length_size_ == 0) return std::unexpected(text("Decoder not configured"));
    if (frame.data.size() <= length_size_)
        return std::unexpected(text("The frame is too short for its first NAL unit"));
    return (frame.data[length_size_] & 0x1F) == 5 ? FrameDependency::None : FrameDependency::Past;
}

Result<void> H264Decoder::decode_frame_dyn(const pennon_video::EncodedFrame& frame, pennon_video::PictureSink& sink) {
    if (length_size_ == 0) return std::unexpected(text("Decoder not configured"));
    scratch_.clear();
    const auto data = frame.data;
    std::size_t p = 0;
    // Swaps each length for a start code. With two-byte lengths, 00 03 65 AA BB becomes 00 00 01
    // 65 AA BB. Since p never passes the end, the subtractions can't wrap, and a unit that claims
    // more bytes than are left ends the call before the library sees any of the frame.
    while (p < data.size()) {
        if (data.size() - p < length_size_) return std::unexpected(text("A NAL unit length runs past the frame"));
        std::size_t n = 0;
        for (std::size_t i = 0; i < length_size_; ++i) n = (n << 8) | data[p + i];
        p += length_size_;
        if (data.size() - p < n) return std::unexpected(text("A NAL unit runs past the frame"));
        scratch_.insert(scratch_.end(), std::begin(kStartCode3), std::end(kStartCode3));
        scratch_.insert(scratch_.end(), data.begin() + static_cast<std::ptrdiff_t>(p),
                        data.begin() + static_cast<std::ptrdiff_t>(p + n));
        p += n;
    }
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    SBufferInfo info{};
    DECODING_STATE status =
        instance_->DecodeFrameNoDelay(scratch_.data(), static_cast<int>(scratch_.size()), planes, &info);
    if (status != 0)
        return std::unexpected(
            text(fmt::format("Decoding failed with status code: {}", static_cast<std::uint32_t>(status))));
    // The library took the frame but has no picture to show yet. That has its own error kind, so
    // callers can tell it from a failed decode.
    if (info.iBufferStatus != 1) return std::unexpected(Error::of(pennon_video::ErrorKind::NoOutputFrame));
    // The decode call has returned, so scratch_ no longer has to keep the input and can be lent
    // out for the picture.
    return hand_over(planes, info, scratch_, sink);
}

// Takes out at most one held picture per call. When none is left it succeeds without calling the
// sink, which is how the end shows.
Result<void> H264Decoder::flush_frame_dyn(pennon_video::PictureSink& sink) {
    if (length_size_ == 0) return {};  // nothing was decoded
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    SBufferInfo info{};
    instance_->FlushFrame(planes, &info);
    if (info.iBufferStatus != 1) return {};
    return hand_over(planes, info, scratch_, sink);
}

// Flushes pictures out one by one and ignores them, stopping at the first call that gives none.
// The configuration stays, so decoding can go on afterwards.
void H264Decoder::drop_held_frames() {
    if (length_size_ == 0) return;
    // Each call gives back at most one picture; the library holds no more than
    // its picture buffer, so the bound only guards against a library that loops.
    for (int i = 0; i < 64; ++i) {
        unsigned char* planes[3] = {nullptr, nullptr, nullptr};
        SBufferInfo info{};
        instance_->FlushFrame(planes, &info);
        if (info.iBufferStatus != 1) return;
    }
}

}  // namespace pennon_video_external::decoder::h264
