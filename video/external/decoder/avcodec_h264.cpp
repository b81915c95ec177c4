/*
 * Feeds length-prefixed H.264 frames to libavcodec and gives its pictures to a sink, at most one
 * per call. create() loads the library, configure_decoder() opens a context with the stream's
 * record, and decoding then sends a packet, moves what comes out into ready_ and hands over the
 * oldest. Where the size allows, get_buffer lays the planes out so that a picture can go to the
 * sink without a copy; otherwise it is packed into a vector. Frames and vectors circulate through
 * the spare lists, and handed_ keeps the last picture alive until the next one replaces it.
 */
#include "video/external/decoder/avcodec_h264.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include <fmt/core.h>

#include "libav/libav.hpp"

#include "libav/packets.hpp"
#include "video/external/decoder/i420.hpp"

namespace pennon_video_external::decoder::avcodec {

using pennon_video::Error;
using pennon_video::FrameDependency;
using pennon_video::Result;

namespace {
// The libraries opened by the first create().
const pennon_libav::Libav& av() { return pennon_libav::loaded(); }

Error text(std::string s) { return Error::text(std::move(s)); }

std::string av_text(int rc) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av().av_strerror(rc, buffer, sizeof buffer);
    return buffer;
}
}  // namespace

// Loading has to come first, since av() relies on it. No context is opened yet: the configuration
// record must be in place before avcodec_open2, so that waits for configure_decoder. The frame and
// packet made here are reused throughout the decoder's life.
Result<std::unique_ptr<AvcodecH264Decoder>> AvcodecH264Decoder::create() {
    if (auto lib = pennon_libav::load(); !lib)
        return std::unexpected(text("libavcodec isn't available: " + lib.error()));
    pennon_libav::route_library_log_once();
    if (!av().avcodec_find_decoder(AV_CODEC_ID_H264)) return std::unexpected(text("libavcodec has no H.264 decoder"));
    AVFrame* frame = av().av_frame_alloc();
    AVPacket* packet = av().av_packet_alloc();
    if (!frame || !packet) {
        // Either pointer may be null here; the library's free functions accept that, so one pair
        // of calls covers both cases.
        av().av_frame_free(&frame);
        av().av_packet_free(&packet);
        return std::unexpected(text("Couldn't create an H.264 decoder: out of memory"));
    }
    return std::unique_ptr<AvcodecH264Decoder>(new AvcodecH264Decoder(frame, packet));
}

AvcodecH264Decoder::~AvcodecH264Decoder() {
    av().avcodec_free_context(&context_);
    // release() puts frames on spare_frames_, so the held ones must go through it before the loop
    // that frees that list; the other way round they would leak.
    for (auto& p : ready_) release(p.held);
    release(handed_.held);
    for (AVFrame* f : spare_frames_) av().av_frame_free(&f);
    av().av_frame_free(&frame_);
    av().av_packet_free(&packet_);
    av().av_buffer_pool_uninit(&pool_);
}

namespace {
bool is_i420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }
}  // namespace

// Called by libavcodec whenever it needs room for a picture. It either lays the three planes out
// in one pooled block or falls back to the library's default allocator. A 1920x1080 stream is
// coded as 1920x1088, so its height differs from the context's and it takes the default path.
int AvcodecH264Decoder::get_buffer(AVCodecContext* context, AVFrame* frame, int flags) {
    auto* self = static_cast<AvcodecH264Decoder*>(context->opaque);
    // The size asked for is the coded one; it must be the shown one, and
    // already as aligned as the library wants, for the planes to follow each
    // other with nothing between their rows.
    const int w = frame->width, h = frame->height;
    int aligned_w = w, aligned_h = h;
    int line_align[AV_NUM_DATA_POINTERS] = {};
    if (is_i420(frame->format) && w > 0 && h > 0 && w % 2 == 0 && h % 2 == 0 && w == context->width &&
        h == context->height) {
        av().avcodec_align_dimensions2(context, &aligned_w, &aligned_h, line_align);
        const int cw = w / 2, ch = h / 2;
        // Rows must already meet the library's alignment at their bare width, as a padded row
        // would break the packing. The two plane sizes must be multiples of 64 so that the second
        // and third planes start as well aligned as the block itself.
        const bool packed = aligned_w == w && aligned_h <= h + 2 && line_align[0] > 0 && w % line_align[0] == 0 &&
                            cw % line_align[1] == 0 && cw % line_align[2] == 0 && (w * h) % 64 == 0 &&
                            (cw * ch) % 64 == 0;
        if (packed) {
            // Past the planes: the rows the library may read beyond the
            // picture and its own input padding.
            const std::size_t size = static_cast<std::size_t>(w) * (h + 2) +
                                     2 * static_cast<std::size_t>(cw) * (ch + 2) + AV_INPUT_BUFFER_PADDING_SIZE;
            if (size != self->pool_size_) {
                av().av_buffer_pool_uninit(&self->pool_);  // its buffers still out stay valid until returned
                self->pool_ = av().av_buffer_pool_init(size, nullptr);
                // A failed pool is recorded as size 0, which no request matches, so the next call
                // tries again while this one falls through to the default allocator.
                self->pool_size_ = self->pool_ ? size : 0;
            }
            if (self->pool_) {
                // One reference in buf[0] covers all three planes, so the block returns to the
                // pool once the last frame using it is unreferenced.
                frame->buf[0] = av().av_buffer_pool_get(self->pool_);
                if (!frame->buf[0]) return AVERROR(ENOMEM);
                frame->data[0] = frame->buf[0]->data;
                frame->data[1] = frame->data[0] + static_cast<std::ptrdiff_t>(w) * h;
                frame->data[2] = frame->data[1] + static_cast<std::ptrdiff_t>(cw) * ch;
                frame->linesize[0] = w;
                frame->linesize[1] = frame->linesize[2] = cw;
                // get_buffer2 must set this as well; with three planes it is simply the data
                // array.
                frame->extended_data = frame->data;
                return 0;
            }
        }
    }
    return av().avcodec_default_get_buffer2(context, frame, flags);
}

// The layout is tested on the frame itself, not on who allocated it. For 1280x720 the second plane
// must start 921600 bytes after the first, and the third 230400 after the second. A null result
// leaves the frame untouched, and the caller copies the picture instead; that also happens when no
// frame can be allocated.
AVFrame* AvcodecH264Decoder::hold_if_packed(AVFrame* frame) {
    const int w = frame->width, h = frame->height;
    if (w <= 0 || h <= 0 || w % 2 != 0 || h % 2 != 0) return nullptr;
    const int cw = w / 2, ch = h / 2;
    const bool packed = frame->linesize[0] == w && frame->linesize[1] == cw && frame->linesize[2] == cw &&
                        frame->data[1] == frame->data[0] + static_cast<std::ptrdiff_t>(w) * h &&
                        frame->data[2] == frame->data[1] + static_cast<std::ptrdiff_t>(cw) * ch;
    if (!packed) return nullptr;
    AVFrame* held = nullptr;
    if (!spare_frames_.empty()) {
        held = spare_frames_.back();
        spare_frames_.pop_back();
    } else if (!(held = av().av_frame_alloc())) {
        return nullptr;
    }
    // Moves the reference and leaves the source frame blank, ready for the next receive without an
    // unref.
    av().av_frame_move_ref(held, frame);
    return held;
}

// Gives the picture's buffer back but keeps the empty AVFrame for reuse. Null is accepted, as
// pictures stored in a vector have no frame.
void AvcodecH264Decoder::release(AVFrame* held) {
    if (!held) return;
    av().av_frame_unref(held);
    spare_frames_.push_back(held);
}

// Starts over with a new context, so a stream can be configured again. Queued pictures are
// dropped, but handed_ stays, because the sink's last view may still point into it.
Result<void> AvcodecH264Decoder::open(std::span<const std::uint8_t> record) {
    av().avcodec_free_context(&context_);
    for (auto& p : ready_) release(p.held);
    ready_.clear();
    draining_ = false;
    const AVCodec* codec = av().avcodec_find_decoder(AV_CODEC_ID_H264);
    context_ = av().avcodec_alloc_context3(codec);
    if (!context_) return std::unexpected(text("Couldn't create an H.264 decoder: out of memory"));
    // The library reads past the end of its input by design: the record goes in
    // with the padding it asks for.
    auto* extradata = static_cast<std::uint8_t*>(av().av_mallocz(record.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!extradata) return std::unexpected(text("Couldn't create an H.264 decoder: out of memory"));
    std::memcpy(extradata, record.data(), record.size());
    // The context owns this block from here on and frees it with itself, which is why it must come
    // from the library's allocator.
    context_->extradata = extradata;
    context_->extradata_size = static_cast<int>(record.size());
    // One thread: frame threads would hold more pictures back, and the player
    // decodes many streams side by side.
    context_->thread_count = 1;
    // get_buffer is static and finds its decoder through this pointer, so both must be set before
    // the context is opened.
    context_->opaque = this;
    context_->get_buffer2 = &AvcodecH264Decoder::get_buffer;
    if (int rc = av().avcodec_open2(context_, codec, nullptr); rc < 0) {
        av().avcodec_free_context(&context_);
        return std::unexpected(text(fmt::format("Couldn't initialise the H.264 decoder: {}", av_text(rc))));
    }
    return {};
}

// Checks just the fields this class relies on and leaves the parameter sets to the library. More
// than one SPS is accepted here. The low two bits of byte 4 hold the length size minus one: 0xFF
// gives 3 + 1 = 4 bytes, 0xFD gives 2.
Result<void> AvcodecH264Decoder::configure_decoder(std::span<const std::uint8_t> record) {
    auto too_short = [] { return std::unexpected(text("The decoder configuration record is too short")); };
    if (record.empty()) return too_short();
    if (record[0] != 1) return std::unexpected(text("Invalid configuration version"));
    if (record.size() < 7) return too_short();
    if ((record[5] & 0x1F) == 0) return std::unexpected(text("The configuration record has no SPS"));
    length_size_ = static_cast<std::uint8_t>((record[4] & 3) + 1);
    return open(record);
}

// Looks at the header byte of the first NAL unit, just after its length. The low five bits are the
// type, and 5 is an IDR picture, which needs no earlier frame: 0x65 gives 5 and None, 0x41 gives 1
// and Past. The size check above keeps that byte within the frame.
Result<FrameDependency> AvcodecH264Decoder::preload_frame(const pennon_video::EncodedFrame& frame) {
    if (length_size_ == 0) return std::unexpected(text("Decoder not configured"));
    if (frame.data.size() <= length_size_)
        return std::unexpected(text("The frame is too short for its first NAL unit"));
    return (frame.data[length_size_] & 0x1F) == 5 ? FrameDependency::None : FrameDependency::Past;
}

Result<void> AvcodecH264Decoder::receive_ready() {
    for (;;) {
        int rc = av().avcodec_receive_frame(context_, frame_);
        // EAGAIN means the library wants more input and EOF that it is fully drained. Both are the
        // normal end of the loop, not failures.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
        if (rc < 0) return std::unexpected(text(fmt::format("Decoding failed: {}", av_text(rc))));
        const auto format = static_cast<AVPixelFormat>(frame_->format);
        if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) {
            av().av_frame_unref(frame_);
            return std::unexpected(text(fmt::format("Unexpected output format: {}", static_cast<int>(format))));
        }
        Packed packed;
        packed.width = static_cast<std::uint32_t>(frame_->width > 0 ? frame_->width : 0);
        packed.height = static_cast<std::uint32_t>(frame_->height > 0 ? frame_->height : 0);
        // A picture in one of our packed buffers goes out as it is; others
        // are packed into a buffer of ours.
        packed.held = hold_if_packed(frame_);
        if (!packed.held) {
            StridedI420 picture{{frame_->data[0], frame_->data[1], frame_->data[2]},
                                frame_->linesize[0],
                                frame_->linesize[1],
                                frame_->width,
                                frame_->height};
            // A used vector keeps its capacity, so packing a picture of the same size needs no new
            // allocation.
            if (!spare_.empty()) {
                packed.data = std::move(spare_.back());
                spare_.pop_back();
            }
            pack_i420(picture, packed.data);
            av().av_frame_unref(frame_);
        }
        ready_.push_back(std::move(packed));
    }
}

// An empty queue is a success without a call to the sink. Otherwise the previous picture's storage
// is recycled only now, since the sink's view of it had to last until this point.
Result<void> AvcodecH264Decoder::hand_over_next(pennon_video::PictureSink& sink) {
    if (ready_.empty()) return {};
    // A picture that went out in a held frame left no vector behind, so there is nothing to keep.
    if (handed_.data.capacity() > 0) spare_.push_back(std::move(handed_.data));
    release(std::exchange(handed_.held, nullptr));
    handed_ = std::move(ready_.front());
    ready_.pop_front();
    const auto format = pennon_render::BitmapFormat::Yuv420p;
    std::span<const std::uint8_t> planes = handed_.data;
    if (handed_.held)
        planes = {handed_.held->data[0],
                  pennon_video::BitmapView::expected_length(handed_.width, handed_.height, format)};
    sink.take(pennon_video::BitmapView{planes, handed_.width, handed_.height, format});
    return {};
}

Result<void> AvcodecH264Decoder::decode_frame_dyn(const pennon_video::EncodedFrame& frame,
                                                  pennon_video::PictureSink& sink) {
    if (length_size_ == 0 || !context_) return std::unexpected(text("Decoder not configured"));
    // A stream decoded to its end starts again from a keyframe.
    if (draining_) drop_held_frames();
    // Units must lie within the frame: the library would otherwise skip them
    // silently.
    const auto data = frame.data;
    // Only walks the lengths; the data itself goes on unchanged. With four-byte lengths, 00 00 00
    // 05 gives n = 5 and needs five more bytes. Comparing n with what is left, not p + n with the
    // size, keeps a huge length from overflowing.
    for (std::size_t p = 0; p < data.size();) {
        if (data.size() - p < length_size_) return std::unexpected(text("A NAL unit length runs past the frame"));
        std::size_t n = 0;
        for (std::size_t i = 0; i < length_size_; ++i) n = (n << 8) | data[p + i];
        p += length_size_;
        if (data.size() - p < n) return std::unexpected(text("A NAL unit runs past the frame"));
        p += n;
    }
    // Copied once, into a pooled buffer the library keeps as it is.
    if (!buffers_.load(packet_, data)) return std::unexpected(text("Decoding failed: out of memory"));
    int rc = av().avcodec_send_packet(context_, packet_);
    if (rc == AVERROR(EAGAIN)) {
        // Pictures the library still had to give: take them, then send again.
        if (auto got = receive_ready(); !got) return got;
        rc = av().avcodec_send_packet(context_, packet_);
    }
    // The library holds its own reference to the data by now, so the packet can be emptied for the
    // next frame.
    av().av_packet_unref(packet_);
    if (rc < 0) return std::unexpected(text(fmt::format("Decoding failed: {}", av_text(rc))));
    if (auto got = receive_ready(); !got) return got;
    // Not a decoding failure: with B-frames the library may keep a picture back until later
    // packets show its place in display order.
    if (ready_.empty()) return std::unexpected(Error::of(pennon_video::ErrorKind::NoOutputFrame));
    return hand_over_next(sink);
}

// The first call sends the null packet that starts draining and queues what comes out; later calls
// only take from the queue. With three pictures left, calls one to three give one each, and the
// fourth returns without touching the sink.
Result<void> AvcodecH264Decoder::flush_frame_dyn(pennon_video::PictureSink& sink) {
    if (!context_) return {};  // nothing was decoded
    if (!draining_) {
        draining_ = true;
        if (int rc = av().avcodec_send_packet(context_, nullptr); rc < 0 && rc != AVERROR_EOF)
            return std::unexpected(text(fmt::format("Decoding failed: {}", av_text(rc))));
        if (auto got = receive_ready(); !got) return got;
    }
    return hand_over_next(sink);
}

// Empties both the queue and the library. Flushing also ends a drain, after which the context
// would otherwise refuse packets. The picture last handed over is left alone.
void AvcodecH264Decoder::drop_held_frames() {
    for (auto& p : ready_) {
        spare_.push_back(std::move(p.data));
        release(p.held);
    }
    ready_.clear();
    draining_ = false;
    if (context_) av().avcodec_flush_buffers(context_);
}

}  // namespace pennon_video_external::decoder::avcodec
