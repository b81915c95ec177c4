#pragma once
// What the decoders over libavcodec share: the library's messages (damaged
// frames, mostly) sent to our log at debug level instead of standard error,
// and packets in reused buffers.
#include <cstddef>
#include <cstdint>
#include <span>

struct AVBufferPool;
struct AVPacket;

namespace pennon_libav {

// The library keeps one callback for the whole process: every decoder
// calls this, and the first call sets it.
void route_library_log_once();

// Loads packets with copies of encoded frames, padded as the library asks, in
// buffers taken from a pool: the library keeps a packet that owns its buffer
// as it is, where one that does not is copied into a fresh allocation.
class PacketBuffers {
public:
    PacketBuffers() = default;
    PacketBuffers(const PacketBuffers&) = delete;
    PacketBuffers& operator=(const PacketBuffers&) = delete;
    ~PacketBuffers();
    // A buffer of n bytes for the packet to be filled, padding cleared;
    // empty when out of memory, and the packet left empty then.
    std::span<std::uint8_t> prepare(AVPacket* packet, std::size_t n);
    // False when out of memory; the packet is left empty then.
    bool load(AVPacket* packet, std::span<const std::uint8_t> bytes);

private:
    AVBufferPool* pool_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace pennon_libav
