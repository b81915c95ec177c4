#pragma once
// The host memory of one command pool. The driver records its commands into
// memory it asks the pool's allocation callbacks for, many small pieces per
// command, and gives them all back when the pool is reset. Kept here by size
// class and handed out again, a pool recording the same kind of work again
// asks the system allocator for nothing, so recording costs the same whatever
// the rest of the process did to the system allocator's bins just before.
//
// Not locked: a driver calls an object's allocator only from inside the
// commands given that object, on their caller's thread, and every command on
// a pool or its command buffers is already synchronized by its user.
#include <vulkan/vulkan.h>

#include <array>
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

    void* allocate(std::size_t size, std::size_t alignment);
    void* reallocate(void* old, std::size_t size, std::size_t alignment);
    void release(void* memory);

    // Calls to the system allocator so far (slabs and pieces of their own).
    std::uint64_t system_allocations() const { return system_allocations_; }
    // Bytes taken from the system allocator and not given back yet.
    std::uint64_t held_bytes() const { return held_bytes_; }

private:
    // Classes of 16-byte steps to 256 bytes, then powers of two to 16 KiB;
    // larger pieces, and those aligned past 16 bytes, are made on their own.
    static constexpr std::size_t kClasses = 22;
    struct FreePiece {
        FreePiece* next;
    };
    struct Slab {
        Slab* next;
        std::size_t size;
    };
    static std::size_t class_size(std::size_t index);
    void* carve(std::size_t bytes);
    void* own_piece(std::size_t size, std::size_t alignment);

    VkAllocationCallbacks callbacks_{};
    std::array<FreePiece*, kClasses> free_{};
    Slab* slabs_ = nullptr;
    std::byte* bump_ = nullptr;
    std::byte* bump_end_ = nullptr;
    std::size_t next_slab_ = 4096;
    std::uint64_t system_allocations_ = 0;
    std::uint64_t held_bytes_ = 0;
};

}  // namespace pennon_webgpu
