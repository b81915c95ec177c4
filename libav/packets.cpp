#include "libav/packets.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "base/log.hpp"
#include "libav/libav.hpp"

namespace pennon_libav {

namespace {

constexpr std::string_view kLibraryTarget = "pennon_libav";

void route(void*, int level, const char* format, va_list args) {
    if (level > AV_LOG_WARNING || !pennon::log::enabled(kLibraryTarget, pennon::log::Level::Debug)) return;
    char line[512];
    int n = std::vsnprintf(line, sizeof line, format, args);
    if (n <= 0) return;
    std::string_view text(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    pennon::log::write(kLibraryTarget, pennon::log::Level::Debug, text);
}

// Large enough for any MPEG audio frame and most AAC ones, so the pool is
// rarely made again for sound; a video stream's pool grows to its largest
// frames.
constexpr std::size_t kFirstSize = 4096;

}  // namespace

void route_library_log_once() {
    static std::once_flag routed;
    std::call_once(routed, [] { loaded().av_log_set_callback(route); });
}

PacketBuffers::~PacketBuffers() {
    if (pool_) loaded().av_buffer_pool_uninit(&pool_);
}

std::span<std::uint8_t> PacketBuffers::prepare(AVPacket* packet, std::size_t n) {
    const Libav& av = loaded();
    av.av_packet_unref(packet);
    const std::size_t need = n + AV_INPUT_BUFFER_PADDING_SIZE;
    if (need > size_) {
        // Buffers of the old pool still held stay valid until returned.
        av.av_buffer_pool_uninit(&pool_);
        const std::size_t size = std::max(kFirstSize, need);
        pool_ = av.av_buffer_pool_init(size, nullptr);
        size_ = pool_ ? size : 0;
        if (!pool_) return {};
    }
    AVBufferRef* buffer = av.av_buffer_pool_get(pool_);
    if (!buffer) return {};
    std::memset(buffer->data + n, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet->buf = buffer;
    packet->data = buffer->data;
    packet->size = static_cast<int>(n);
    return {buffer->data, n};
}

bool PacketBuffers::load(AVPacket* packet, std::span<const std::uint8_t> bytes) {
    auto out = prepare(packet, bytes.size());
    if (out.size() != bytes.size()) return false;
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return true;
}

}  // namespace pennon_libav
