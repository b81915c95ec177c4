/*
 * Decodes Screen Video by patching a picture that is kept between calls. After a 5-byte header,
 * each block sent is inflated into scratch_ and copied to its place in picture_, which stays
 * blue-green-red with the bottom row first. Once the blocks are done, the picture is flipped and
 * reordered into scratch_ and handed to the sink. Frames have to be decoded in stream order, since
 * an update frame relies on the pixels earlier frames left. A frame that fails partway reaches no
 * sink, but the blocks it had already copied stay in picture_.
 */
#include "video/software/decoder/screen.hpp"

#include <algorithm>
#include <cstring>
#include <expected>
#include <span>
#include <string>
#include <utility>

#include <zlib.h>

namespace pennon_video_software::decoder::screen {

using pennon_video::Error;
using pennon_video::FrameDependency;
using pennon_video::Result;

std::string ScreenError::text() const {
    switch (kind_) {
        case Kind::UnexpectedEOF: return "Unexpected end of file";
        // Leaves out the inflater's own message, which only debug() shows.
        case Kind::DecompressionError: return "Decompression error";
        case Kind::InvalidFrameType: return "Invalid frame type: " + std::to_string(frame_type_);
        case Kind::MissingReferenceFrame: return "Missing reference frame";
        case Kind::KeyframeInvalid: return "Not all blocks were updated by a supposed keyframe";
    }
    return {};
}

std::string ScreenError::debug() const {
    switch (kind_) {
        case Kind::UnexpectedEOF: return "UnexpectedEOF";
        case Kind::DecompressionError: return "DecompressionError(\"" + inflater_ + "\")";
        case Kind::InvalidFrameType: return "InvalidFrameType(" + std::to_string(frame_type_) + ")";
        case Kind::MissingReferenceFrame: return "MissingReferenceFrame";
        case Kind::KeyframeInvalid: return "KeyframeInvalid";
    }
    return {};
}

namespace {

// The last two arguments appear only in the messages of InvalidFrameType and DecompressionError;
// the other kinds leave them at their defaults.
Error fail(ScreenError::Kind k, std::uint8_t type = 0, std::string inflater = {}) {
    return Error::boxed(std::make_shared<ScreenError>(k, type, std::move(inflater)));
}

// Why a block didn't inflate: the inflater didn't start, or inflate's return
// code with zlib's message (empty when it gave none).
struct InflateFailed {
    bool started = true;
    int code = Z_OK;
    std::string message = {};

    std::string text() const {
        // Tested first, because code and message still hold their defaults when the inflater never
        // started.
        if (!started) return "inflater could not start";
        if (code == Z_NEED_DICT) return "a preset dictionary is needed";
        if (!message.empty()) return message;
        // Input that ends too early gives Z_BUF_ERROR and no zlib message, so it is reported as
        // not finished.
        return code == Z_DATA_ERROR ? "invalid data" : "deflate decompression not finished";
    }
};

// Inflates one zlib stream into `out`, never writing past its end. Returns the
// number of bytes written.
std::expected<std::size_t, InflateFailed> inflate_block(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    // Zeroed fields make zlib use its default allocators.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::unexpected(InflateFailed{.started = false});
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH, as the whole input and the whole output room are given in this one call.
    int rc = inflate(&z, Z_FINISH);
    // zlib lowers avail_out as it writes, so the difference is the byte count.
    std::size_t written = out.size() - z.avail_out;
    std::string message = z.msg ? z.msg : "";
    inflateEnd(&z);
    // A block whose data holds more than the block is cut at the block's size.
    if (rc == Z_STREAM_END || (rc == Z_BUF_ERROR && z.avail_out == 0)) return written;
    // Z_BUF_ERROR with output room left ends up here: the input ran out before the stream did. A
    // stream that ends properly but short is no error; the caller fills the rest of the block.
    return std::unexpected(InflateFailed{.code = rc, .message = std::move(message)});
}

}  // namespace

// Reads only the high nibble of the first byte and changes no state, so it may run before or
// between decodes. 0x13 gives type 1, which needs nothing earlier; 0x23 gives type 2, which builds
// on the past.
Result<FrameDependency> ScreenVideoDecoder::preload_frame(const pennon_video::EncodedFrame& frame) {
    if (frame.data.empty()) return std::unexpected(fail(ScreenError::Kind::UnexpectedEOF));
    std::uint8_t type = frame.data[0] >> 4;
    if (type == 1) return FrameDependency::None;
    if (type == 2) return FrameDependency::Past;
    return std::unexpected(fail(ScreenError::Kind::InvalidFrameType, type));
}

Result<void> ScreenVideoDecoder::decode_frame_dyn(const pennon_video::EncodedFrame& frame,
                                                  pennon_video::PictureSink& sink) {
    auto data = frame.data;
    if (data.empty()) return std::unexpected(fail(ScreenError::Kind::UnexpectedEOF));
    const bool keyframe = (data[0] >> 4) == 1;
    // picture_ is empty before the first picture and again after a frame of zero width or height,
    // so an update is refused in both cases.
    if (!keyframe && picture_.empty()) return std::unexpected(fail(ScreenError::Kind::MissingReferenceFrame));
    if (data.size() < 5) return std::unexpected(fail(ScreenError::Kind::UnexpectedEOF));
    const std::uint16_t wfield = static_cast<std::uint16_t>((data[1] << 8) | data[2]);
    const std::uint16_t hfield = static_cast<std::uint16_t>((data[3] << 8) | data[4]);
    // The top 4 bits hold the block size in steps of 16, the low 12 the picture size: 0x3140 gives
    // blocks (3 + 1) * 16 = 64 wide and a picture 0x140 = 320 wide.
    const std::size_t block_width = ((wfield >> 12) + 1) * 16;
    const std::size_t width = wfield & 0x0FFF;
    const std::size_t block_height = ((hfield >> 12) + 1) * 16;
    const std::size_t height = hfield & 0x0FFF;
    // A change of any of the four sizes starts again from a black picture, even on an update
    // frame, because the old pixels no longer match the block grid.
    if (width != width_ || height != height_ || block_width != block_width_ || block_height != block_height_ ||
        picture_.empty()) {
        width_ = width;
        height_ = height;
        block_width_ = block_width;
        block_height_ = block_height;
        // Sized for both of its uses, one inflated block and the finished output picture.
        scratch_.assign(std::max(block_width * block_height * 3, width * height * 3), 0);
        picture_.assign(width * height * 3, 0);
    }
    if (width != 0 && height != 0) {
        // Rounds up so that a partial block counts: 330 pixels in blocks of 64 give 393 / 64 = 6
        // columns, the last one 330 - 320 = 10 wide. Rows count from the bottom, so a partial row
        // is at the top.
        const std::size_t columns = (width + block_width - 1) / block_width;
        const std::size_t rows = (height + block_height - 1) / block_height;
        std::size_t p = 5;
        bool all_updated = true;
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t col = 0; col < columns; ++col) {
                const std::size_t w = std::min(block_width, width - col * block_width);
                const std::size_t h = std::min(block_height, height - row * block_height);
                // p never passes data.size(), as it only moves over bytes already checked;
                // otherwise this unsigned subtraction would wrap.
                if (data.size() - p < 2) return std::unexpected(fail(ScreenError::Kind::UnexpectedEOF));
                const std::size_t n = (std::size_t{data[p]} << 8) | data[p + 1];
                p += 2;
                // A length of 0 means the block is unchanged, so picture_ keeps its pixels there.
                if (n == 0) {
                    all_updated = false;
                    continue;
                }
                if (data.size() - p < n) return std::unexpected(fail(ScreenError::Kind::UnexpectedEOF));
                std::span<std::uint8_t> block(scratch_.data(), w * h * 3);
                auto got = inflate_block(data.subspan(p, n), block);
                if (!got) return std::unexpected(fail(ScreenError::Kind::DecompressionError, 0, got.error().text()));
                // A block that inflates short shows black, not a stale block.
                std::fill(block.begin() + static_cast<std::ptrdiff_t>(*got), block.end(), 0);
                p += n;
                for (std::size_t k = 0; k < h; ++k) {
                    std::memcpy(picture_.data() + ((row * block_height + k) * width + col * block_width) * 3,
                                scratch_.data() + k * w * 3, w * 3);
                }
            }
        }
        // Known only after the last block, so the blocks of a refused keyframe are already in
        // picture_.
        if (keyframe && !all_updated) return std::unexpected(fail(ScreenError::Kind::KeyframeInvalid));
    }
    // Top row first, red-green-blue.
    for (std::size_t y = 0; y < height; ++y) {
        // scratch_ is free again, since the blocks have been copied out of it. picture_ keeps the
        // stream's order for the next frame.
        const std::uint8_t* src = picture_.data() + (height - 1 - y) * width * 3;
        std::uint8_t* dst = scratch_.data() + y * width * 3;
        for (std::size_t x = 0; x < width; ++x) {
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    // The view borrows scratch_, which the next decode overwrites, so a sink that needs the pixels
    // later has to copy them.
    pennon_video::BitmapView view{std::span<const std::uint8_t>(scratch_.data(), width * height * 3),
                                  static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                  pennon_render::BitmapFormat::Rgb};
    sink.take(view);
    return {};
}

}  // namespace pennon_video_software::decoder::screen
