/*
 * Serves Vulkan's host allocation callbacks from a chain of slabs, cutting small pieces off by
 * moving an offset forward. Requests too large or too strictly aligned for that get a system
 * allocation each. A head ahead of the memory tells release and reallocate which sort they were
 * handed. Memory cut before mark() stays put, while what is cut after it can be taken back in one
 * step by rewind(), once those pieces have all been released.
 */
#include "render/webgpu/command_memory.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pennon_webgpu {

namespace {

// Ahead of every piece: its room and its kind.
struct CommandPieceHead {
    // Usable bytes after the head: the rounded size for a cut piece, the exact size asked for in a
    // piece of its own.
    std::uint64_t room;
    std::uint32_t kind;
    std::uint32_t unused;
};
// Ahead of a piece of its own's head: the system allocator's pointer and the bytes asked of it.
struct CommandOwnHead {
    void* raw;
    std::uint64_t total;
};
// Both heads sit directly below the returned pointer, so 16 bytes each keeps them and the memory
// on 16-byte boundaries.
static_assert(sizeof(CommandPieceHead) == 16 && sizeof(CommandOwnHead) == 16);

enum CommandPieceKind : std::uint32_t { kKeptPiece, kRecordedPiece, kOwnPiece };

constexpr std::size_t kCommandPieceAlign = 16;
constexpr std::size_t kCommandLargestCut = 16 << 10;
constexpr std::size_t kCommandLargestSlab = 64 << 10;

CommandPieceHead* command_piece_head(void* memory) { return static_cast<CommandPieceHead*>(memory) - 1; }

void* VKAPI_PTR command_allocate(void* user, std::size_t size, std::size_t alignment, VkSystemAllocationScope) {
    return static_cast<CommandMemory*>(user)->allocate(size, alignment);
}
void* VKAPI_PTR command_reallocate(void* user, void* old, std::size_t size, std::size_t alignment,
                                   VkSystemAllocationScope) {
    return static_cast<CommandMemory*>(user)->reallocate(old, size, alignment);
}
void VKAPI_PTR command_free(void* user, void* memory) { static_cast<CommandMemory*>(user)->release(memory); }

}  // namespace

CommandMemory::CommandMemory() {
    // The callbacks carry this object's address, so it must stay where it is while Vulkan may
    // still call them.
    callbacks_.pUserData = this;
    callbacks_.pfnAllocation = command_allocate;
    callbacks_.pfnReallocation = command_reallocate;
    callbacks_.pfnFree = command_free;
}

CommandMemory::~CommandMemory() {
    // Only slabs are on this list; a piece of its own is freed by release() alone.
    while (first_) {
        Slab* next = first_->next;
        std::free(first_);
        first_ = next;
    }
}

void CommandMemory::mark() {
    mark_slab_ = slab_;
    mark_used_ = used_;
    marked_ = true;
    recorded_live_ = 0;
}

// Fails and changes nothing while a recorded piece is live, since the next cuts would overwrite
// it. Slabs added since the mark stay chained for reuse.
bool CommandMemory::rewind() {
    if (!marked_ || recorded_live_ != 0) return false;
    slab_ = mark_slab_;
    used_ = mark_used_;
    return true;
}

void* CommandMemory::cut(std::size_t bytes) {
    if (!slab_ || slab_->size - used_ < bytes) {
        // The rest of this slab stays unused until the next rewind; the next
        // slab serves if it is large enough, else a new one goes before it.
        Slab* next = slab_ ? slab_->next : first_;
        if (!next || next->size - sizeof(Slab) < bytes) {
            const std::size_t size = std::max(next_slab_, bytes + sizeof(Slab));
            auto* made = static_cast<Slab*>(std::malloc(size));
            if (!made) return nullptr;
            ++system_allocations_;
            held_bytes_ += size;
            made->size = size;
            made->next = next;
            (slab_ ? slab_->next : first_) = made;
            next = made;
            next_slab_ = std::min(next_slab_ * 2, kCommandLargestSlab);
        }
        slab_ = next;
        used_ = sizeof(Slab);
    }
    std::byte* piece = reinterpret_cast<std::byte*>(slab_) + used_;
    // A mark taken before the first slab leaves slab_ null after a rewind, and the next cut then
    // starts over at first_.
    used_ += bytes;
    return piece;
}

void* CommandMemory::own_piece(std::size_t size, std::size_t alignment) {
    const std::size_t align = std::max(alignment, kCommandPieceAlign);
    const std::size_t total = size + align + sizeof(CommandOwnHead) + sizeof(CommandPieceHead);
    void* raw = std::malloc(total);
    if (!raw) return nullptr;
    ++system_allocations_;
    held_bytes_ += total;
    const auto at = reinterpret_cast<std::uintptr_t>(raw) + sizeof(CommandOwnHead) + sizeof(CommandPieceHead);
    // Rounds up past both heads; the mask needs a power of two. With size 100 and alignment 64,
    // total is 196; raw at 0x1010 gives at = 0x1030 and memory = 0x1040, with the heads at 0x1030
    // and 0x1020.
    auto* memory = reinterpret_cast<void*>((at + align - 1) & ~std::uintptr_t(align - 1));
    *command_piece_head(memory) = CommandPieceHead{size, kOwnPiece, 0};
    *(reinterpret_cast<CommandOwnHead*>(command_piece_head(memory)) - 1) = CommandOwnHead{raw, total};
    return memory;
}

void* CommandMemory::allocate(std::size_t size, std::size_t alignment) {
    if (size > kCommandLargestCut || alignment > kCommandPieceAlign) return own_piece(size, alignment);
    // Rounds up to 16 so the next head stays aligned: 20 bytes take 32, and a request for 0 still
    // takes 16.
    const std::size_t room = (std::max<std::size_t>(size, 1) + kCommandPieceAlign - 1) & ~(kCommandPieceAlign - 1);
    auto* head = static_cast<CommandPieceHead*>(cut(sizeof(CommandPieceHead) + room));
    if (!head) return nullptr;
    *head = CommandPieceHead{room, marked_ ? kRecordedPiece : kKeptPiece, 0};
    if (marked_) ++recorded_live_;
    return head + 1;
}

void* CommandMemory::reallocate(void* old, std::size_t size, std::size_t alignment) {
    if (!old) return allocate(size, alignment);
    if (size == 0) {
        release(old);
        return nullptr;
    }
    const CommandPieceHead& head = *command_piece_head(old);
    // A cut piece stays in place when it shrinks or grows within its rounding; a piece of its own
    // always moves.
    if (head.kind != kOwnPiece && size <= head.room) return old;
    void* moved = allocate(size, alignment);
    // On failure the old piece stays valid and still belongs to the caller.
    if (!moved) return nullptr;
    std::memcpy(moved, old, std::min<std::size_t>(size, head.room));
    release(old);
    return moved;
}

void CommandMemory::release(void* memory) {
    if (!memory) return;
    // A cut piece gives no bytes back here: a recorded one only lowers the count rewind() checks,
    // and a kept one changes nothing.
    const CommandPieceHead& head = *command_piece_head(memory);
    if (head.kind == kRecordedPiece) {
        --recorded_live_;
    } else if (head.kind == kOwnPiece) {
        // Copied out first because this head lies inside the block being freed.
        const CommandOwnHead own = *(reinterpret_cast<const CommandOwnHead*>(&head) - 1);
        held_bytes_ -= own.total;
        std::free(own.raw);
    }
}

}  // namespace pennon_webgpu
