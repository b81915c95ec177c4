#pragma once
// libavcodec and libavutil, opened at run time by the first H.264 or AAC
// stream. Linked in, they and every encoder library they need were loaded and
// relocated at the start of each process: about 40 ms of CPU a start, for
// every player and test process, most of which never decode either codec.
#include <expected>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

namespace pennon_libav {

// The entry points the decoders call, each of the type its header declares.
#define PENNON_LIBAVCODEC_ENTRIES(X) \
    X(avcodec_find_decoder)          \
    X(avcodec_alloc_context3)        \
    X(avcodec_open2)                 \
    X(avcodec_free_context)          \
    X(avcodec_send_packet)           \
    X(avcodec_receive_frame)         \
    X(avcodec_flush_buffers)         \
    X(avcodec_align_dimensions2)     \
    X(avcodec_default_get_buffer2)   \
    X(av_packet_alloc)               \
    X(av_packet_free)                \
    X(av_packet_unref)
#define PENNON_LIBAVUTIL_ENTRIES(X) \
    X(av_frame_alloc)               \
    X(av_frame_free)                \
    X(av_frame_unref)               \
    X(av_frame_move_ref)            \
    X(av_buffer_pool_init)          \
    X(av_buffer_pool_get)           \
    X(av_buffer_pool_uninit)        \
    X(av_mallocz)                   \
    X(av_strerror)                  \
    X(av_log_set_callback)          \
    X(av_channel_layout_channel_from_index)

struct Libav {
#define PENNON_LIBAV_MEMBER(name) decltype(&::name) name = nullptr;
    PENNON_LIBAVCODEC_ENTRIES(PENNON_LIBAV_MEMBER)
    PENNON_LIBAVUTIL_ENTRIES(PENNON_LIBAV_MEMBER)
#undef PENNON_LIBAV_MEMBER
};

// The libraries of the major versions the headers were compiled against,
// opened once for the process and never closed; the text says what failed.
std::expected<const Libav*, std::string> load();

// The table after a load succeeded: only code that holds an object made after
// a successful load() calls this.
const Libav& loaded();

// Opens the two named libraries (a test's names); load() is this with the
// system's.
std::expected<Libav, std::string> open(const std::string& avcodec, const std::string& avutil);

}  // namespace pennon_libav
