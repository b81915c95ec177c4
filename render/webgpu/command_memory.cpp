#include "render/webgpu/command_memory.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace pennon_webgpu {

namespace {

// Ahead of every piece: for a class piece no raw pointer and its class, for a
// piece of its own the system allocator's pointer and the bytes asked of it.
struct PieceHead {
    void* raw;
    std::uint64_t word;
};
static_assert(sizeof(PieceHead) == 16);

constexpr std::size_t kCommandPieceAlign = 16;
constexpr std::size_t kLargestSlab = 64 << 10;

PieceHead* head_of(void* memory) { return reinterpret_cast<PieceHead*>(static_cast<std::byte*>(memory) - 16); }

// The class a piece of `size` bytes falls in, or kClasses when it is too large.
std::size_t command_class_of(std::size_t size, std::size_t classes) {
    if (size <= 256) return size == 0 ? 0 : (size + 15) / 16 - 1;
    if (size > (std::size_t{512} << (classes - 17))) return classes;
    const std::size_t index = 16 + std::size_t(std::bit_width(std::bit_ceil(size) >> 9) - 1);
    return index;
}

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
    callbacks_.pUserData = this;
    callbacks_.pfnAllocation = command_allocate;
    callbacks_.pfnReallocation = command_reallocate;
    callbacks_.pfnFree = command_free;
}

CommandMemory::~CommandMemory() {
    while (slabs_) {
        Slab* next = slabs_->next;
        std::free(slabs_);
        slabs_ = next;
    }
}

std::size_t CommandMemory::class_size(std::size_t index) {
    return index < 16 ? 16 * (index + 1) : std::size_t{512} << (index - 16);
}

void* CommandMemory::carve(std::size_t bytes) {
    if (std::size_t(bump_end_ - bump_) < bytes) {
        // What is left of the slab is too small for this class: it stays unused.
        const std::size_t size = std::max(next_slab_, bytes + sizeof(Slab));
        auto* slab = static_cast<Slab*>(std::malloc(size));
        if (!slab) return nullptr;
        ++system_allocations_;
        held_bytes_ += size;
        slab->next = slabs_;
        slab->size = size;
        slabs_ = slab;
        bump_ = reinterpret_cast<std::byte*>(slab) + sizeof(Slab);
        bump_end_ = reinterpret_cast<std::byte*>(slab) + size;
        next_slab_ = std::min(next_slab_ * 2, kLargestSlab);
    }
    std::byte* piece = bump_;
    bump_ += bytes;
    return piece;
}

void* CommandMemory::own_piece(std::size_t size, std::size_t alignment) {
    const std::size_t align = std::max(alignment, kCommandPieceAlign);
    const std::size_t total = size + align + sizeof(PieceHead);
    void* raw = std::malloc(total);
    if (!raw) return nullptr;
    ++system_allocations_;
    held_bytes_ += total;
    const auto at = reinterpret_cast<std::uintptr_t>(raw) + sizeof(PieceHead);
    auto* memory = reinterpret_cast<void*>((at + align - 1) & ~std::uintptr_t(align - 1));
    *head_of(memory) = PieceHead{raw, total};
    return memory;
}

void* CommandMemory::allocate(std::size_t size, std::size_t alignment) {
    const std::size_t index = command_class_of(size, kClasses);
    if (index == kClasses || alignment > kCommandPieceAlign) return own_piece(size, alignment);
    if (FreePiece* piece = free_[index]) {
        free_[index] = piece->next;
        return piece;
    }
    auto* head = static_cast<PieceHead*>(carve(sizeof(PieceHead) + class_size(index)));
    if (!head) return nullptr;
    *head = PieceHead{nullptr, index};
    return head + 1;
}

void* CommandMemory::reallocate(void* old, std::size_t size, std::size_t alignment) {
    if (!old) return allocate(size, alignment);
    if (size == 0) {
        release(old);
        return nullptr;
    }
    const PieceHead& head = *head_of(old);
    const std::size_t capacity =
        head.raw ? head.word - std::size_t(static_cast<std::byte*>(old) - static_cast<std::byte*>(head.raw))
                 : class_size(head.word);
    if (!head.raw && size <= capacity) return old;
    void* moved = allocate(size, alignment);
    if (!moved) return nullptr;
    std::memcpy(moved, old, std::min(size, capacity));
    release(old);
    return moved;
}

void CommandMemory::release(void* memory) {
    if (!memory) return;
    const PieceHead head = *head_of(memory);
    if (head.raw) {
        held_bytes_ -= head.word;
        std::free(head.raw);
        return;
    }
    auto* piece = static_cast<FreePiece*>(memory);
    piece->next = free_[head.word];
    free_[head.word] = piece;
}

}  // namespace pennon_webgpu
