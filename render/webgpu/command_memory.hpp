#pragma once
// The host memory of one command pool. The driver records its commands into
// memory it asks the pool's allocation callbacks for, many small pieces per
// command, and gives them all back when the pool is reset. Here they are cut
// one after the other from slabs the pool keeps, and once a reset has given
// back every piece of a recording the next recording starts again where the
// first began: a pool recording the same kind of work again asks the system
// allocator for nothing, reads no free lists and writes memory in order, so
// recording costs the same whatever the rest of the process did to the
// system allocator just before.
//
// Not locked: a driver calls an object's allocator only from inside the
// commands given that object, on their caller's thread, and every command on
// a pool or its command buffers is already synchronized by its user.
#include <vulkan/vulkan.h>

#include <cstddef>
#include <cstdint>

namespace pennon_webgpu {

class CommandMemory {
public:
    CommandMemory();
    // Frees every slab: the pool made with `callbacks()` must be destroyed first.
    ~CommandMemory();
    CommandMemory(const CommandMemory&) = delete;
    CommandMemory& operator=(const CommandMemory&) = delete;

    // The callbacks to create and destroy the pool with (pointing at this).
    const VkAllocationCallbacks* callbacks() const { return &callbacks_; }

    // What was asked for so far stays (the pool and its command buffer); what
    // comes after is recorded.
    void mark();
    // After a reset: when every recorded piece came back, the next ones are
    // cut from the mark on again. Answers whether they are.
    bool rewind();

    void* allocate(std::size_t size, std::size_t alignment);
    void* reallocate(void* old, std::size_t size, std::size_t alignment);
    void release(void* memory);

    // Calls to the system allocator so far (slabs and pieces of their own).
    std::uint64_t system_allocations() const { return system_allocations_; }
    // Bytes taken from the system allocator and not given back yet.
    std::uint64_t held_bytes() const { return held_bytes_; }

private:
    struct Slab {
        Slab* next;
        std::size_t size;  // with this head
    };
    void* cut(std::size_t bytes);
    void* own_piece(std::size_t size, std::size_t alignment);

    VkAllocationCallbacks callbacks_{};
    Slab* first_ = nullptr;
    Slab* slab_ = nullptr;  // the one pieces are cut from
    std::size_t used_ = 0;  // of `slab_`, with its head
    Slab* mark_slab_ = nullptr;
    std::size_t mark_used_ = 0;
    bool marked_ = false;
    std::uint64_t recorded_live_ = 0;  // pieces cut past the mark not given back
    // The first slab holds the pool, its command buffer and a short recording.
    std::size_t next_slab_ = 16384;
    std::uint64_t system_allocations_ = 0;
    std::uint64_t held_bytes_ = 0;
};

}  // namespace pennon_webgpu
