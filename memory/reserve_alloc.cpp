/*
 * Gives a failed allocation a second chance by freeing a block held back for it. The held block is
 * one atomic word, address and size tag together; whoever exchanges that word for 0 owns the block
 * and must free it or put it back. system_attempt makes the request, Reserve::retry spends the
 * block after a failure, and arm and arm_cushion fill the slot again. The zlib and libpng hooks at
 * the end allocate through the shared GLOBAL.
 */
#include "memory/reserve_alloc.hpp"

#include "memory/memory_log.hpp"

#include <cstring>

namespace pennon_memory::alloc_reserve {

namespace {

constexpr const char* kReserveAllocLog = "pennon_render::alloc_reserve";
// malloc's blocks start at multiples of at least 4, which leaves the two low bits free for the
// tag.
constexpr std::uint64_t TAG_MASK = 3;

std::uint64_t pack(void* block, unsigned tag) noexcept {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block)) | tag;
}
void* block_of(std::uint64_t word) noexcept {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(word & ~TAG_MASK));
}
unsigned tag_of(std::uint64_t word) noexcept { return static_cast<unsigned>(word & TAG_MASK); }

// Puts a freshly allocated block into an empty slot; the loser of a race frees
// its own block.
void take_into_empty(Reserve& r, unsigned tag) noexcept {
    void* block = std::malloc(tag_bytes(tag));
    if (block == nullptr) return;
    std::uint64_t expected = 0;
    if (!r.slot.compare_exchange_strong(expected, pack(block, tag))) std::free(block);
}

// Step 3 of the cold path: a block came out of the slot.
void* release_and_retry(Reserve& r, std::uint64_t word, const Request& request, bool can_succeed) noexcept {
    unsigned tag = tag_of(word);
    r.releases.fetch_add(1);
    r.last_released_size.store(static_cast<unsigned char>(tag), std::memory_order_relaxed);
    // Freed before the attempt so that the request can use the space. On success the slot stays
    // empty until it's armed again.
    std::free(block_of(word));
    if (can_succeed) {
        if (void* p = system_attempt(request)) return p;
    }
    // The request failed even so; a block of the same size is asked for again to keep the reserve
    // for a later failure.
    take_into_empty(r, tag);
    return nullptr;
}

std::atomic<Arm*> INSTALLED{nullptr};

}  // namespace

std::uint64_t tag_bytes(unsigned tag) noexcept {
    switch (tag) {
        case TAG_FULL: return FULL_BYTES;
        case TAG_CUSHION_LARGE: return CUSHION_LARGE_BYTES;
        case TAG_CUSHION_SMALL: return CUSHION_SMALL_BYTES;
        default: return 0;
    }
}

constinit Reserve PROCESS{};
constinit ReserveAlloc GLOBAL{PROCESS};

std::uint64_t Reserve::held_bytes() const noexcept {
    std::uint64_t word = slot.load();
    return word == 0 ? 0 : tag_bytes(tag_of(word));
}

// Makes the request once and returns null on failure. A failed Realloc leaves the old block as it
// was, which lets retry run the same request again.
void* system_attempt(const Request& request) noexcept {
    const std::size_t size = request.size;
    const std::size_t align = request.align;
    // malloc aligns to 16, though small sizes may get less, hence align <= size: alignment 16 with
    // size 8 goes to posix_memalign.
    const bool plain = align <= 16 && align <= size;
    switch (request.op) {
        case Request::Op::Alloc:
            if (plain) return std::malloc(size);
            break;
        case Request::Op::AllocZeroed:
            if (plain) return std::calloc(size, 1);
            break;
        case Request::Op::Realloc:
            if (plain) return std::realloc(request.old_block, size);
            break;
    }
    if (align > MAX_ALIGN) return nullptr;
    void* p = nullptr;
    // posix_memalign takes only multiples of the pointer size, so smaller alignments become 8.
    if (::posix_memalign(&p, align < 8 ? 8 : align, size) != 0) return nullptr;
    if (request.op == Request::Op::AllocZeroed) {
        std::memset(p, 0, size);
    } else if (request.op == Request::Op::Realloc) {
        if (request.old_block != nullptr) {
            // The shorter length is copied: 100 bytes both when 100 grows to 200 and when 200
            // shrinks to 100.
            std::memcpy(p, request.old_block, request.old_size < size ? request.old_size : size);
            std::free(request.old_block);
        }
    }
    return p;
}

void* failed(const Request& request) noexcept { return PROCESS.retry(request); }

// Cold path after a failed attempt. The block leaves the slot in one exchange, so of several
// failing threads one gets it; the others ask the system again and then look at the slot once
// more.
void* Reserve::retry(const Request& request) noexcept {
    failures.fetch_add(1);
    // system_attempt refuses larger alignments, so asking again would be pointless.
    const bool can_succeed = request.align <= MAX_ALIGN;
    std::uint64_t word = slot.exchange(0);
    if (word != 0) return release_and_retry(*this, word, request, can_succeed);
    // Nothing held: memory may have been freed meanwhile.
    if (can_succeed) {
        if (void* p = system_attempt(request)) return p;
    }
    if (slot.load() == 0) return nullptr;
    // Another thread armed the reserve meanwhile.
    word = slot.exchange(0);
    if (word != 0) return release_and_retry(*this, word, request, can_succeed);
    // Yet another thread took the block first and may have freed it, so one last attempt is made.
    return can_succeed ? system_attempt(request) : nullptr;
}

void* ReserveAlloc::alloc_aligned(const Request& request) noexcept {
    if (void* p = system_attempt(request)) return p;
    return failed(request);
}

void* ReserveAlloc::realloc(void* block, std::size_t old_size, std::size_t align, std::size_t new_size) noexcept {
    Request request{Request::Op::Realloc, new_size, align, block, old_size};
    if (void* p = system_attempt(request)) [[likely]]
        return p;
    return failed(request);
}

// Makes the slot hold a full block, replacing a cushion if one is there. True means a full block
// was seen or placed in the slot, by this thread or another.
bool ReserveAlloc::arm() noexcept {
    Reserve& r = *reserve_;
    std::uint64_t word = r.slot.load();
    if (word != 0 && tag_of(word) == TAG_FULL) return true;
    void* full = std::malloc(FULL_BYTES);
    if (full == nullptr) {
        // The held cushion may take the space the full block needs, so it's taken out and freed
        // before the second try.
        std::uint64_t held = r.slot.exchange(0);
        if (held == 0) return false;
        unsigned tag = tag_of(held);
        if (tag == TAG_FULL) {
            // Another thread armed meanwhile: put it back.
            std::uint64_t expected = 0;
            if (!r.slot.compare_exchange_strong(expected, held)) std::free(block_of(held));
            return r.slot.load() != 0 && tag_of(r.slot.load()) == TAG_FULL;
        }
        std::free(block_of(held));
        full = std::malloc(FULL_BYTES);
        if (full == nullptr) {
            take_into_empty(r, tag);
            return false;
        }
    }
    const std::uint64_t new_word = pack(full, TAG_FULL);
    for (int attempt = 0; attempt < 4; ++attempt) {
        word = r.slot.load();
        if (word != 0 && tag_of(word) == TAG_FULL) break;
        // Fails when another thread changed the slot since the load. On success the old cushion
        // belongs to this thread, which frees it; if no try succeeds, the new block is freed
        // below.
        if (r.slot.compare_exchange_strong(word, new_word)) {
            if (word != 0) std::free(block_of(word));
            return true;
        }
    }
    std::free(full);
    word = r.slot.load();
    return word != 0 && tag_of(word) == TAG_FULL;
}

bool ReserveAlloc::armed() const noexcept {
    std::uint64_t word = reserve_->slot.load();
    return word != 0 && tag_of(word) == TAG_FULL;
}

std::uint64_t ReserveAlloc::held() const noexcept { return reserve_->held_bytes(); }

// Fills an empty slot with a cushion: the large one if a full block was released last, otherwise
// the small one, which is also the fallback. True also when another thread filled the slot first.
bool ReserveAlloc::arm_cushion() noexcept {
    Reserve& r = *reserve_;
    if (r.slot.load() != 0) return false;
    unsigned tag =
        r.last_released_size.load(std::memory_order_relaxed) == TAG_FULL ? TAG_CUSHION_LARGE : TAG_CUSHION_SMALL;
    void* block = std::malloc(tag_bytes(tag));
    if (block == nullptr && tag == TAG_CUSHION_LARGE) {
        tag = TAG_CUSHION_SMALL;
        block = std::malloc(tag_bytes(tag));
    }
    if (block == nullptr) return false;
    std::uint64_t expected = 0;
    if (!r.slot.compare_exchange_strong(expected, pack(block, tag))) std::free(block);
    return r.slot.load() != 0;
}

void install(Arm& arm) {
    Arm* expected = nullptr;
    // The first caller wins and later calls do nothing. Only the address is kept, so the arm must
    // outlive its users.
    if (!INSTALLED.compare_exchange_strong(expected, &arm)) return;
    if (arm.arm()) {
        memory_log::say(memory_log::Level::Info, kReserveAllocLog,
                        "Memory: a {} MB emergency reserve is held for a failed allocation (KX-185)", 32);
    } else {
        memory_log::say(memory_log::Level::Warn, kReserveAllocLog,
                        "Memory: the {} MB emergency reserve couldn't be had; asked again once memory is fine (KX-185)",
                        32);
    }
}

Arm* installed() noexcept { return INSTALLED.load(); }

}  // namespace pennon_memory::alloc_reserve

namespace pennon_memory::c_alloc {

using alloc_reserve::GLOBAL;

void* zlib_alloc(void*, unsigned items, unsigned size) noexcept {
    // zlib asks for items × size with both 32-bit: the product fits 64 bits.
    std::size_t bytes = static_cast<std::size_t>(items) * size;
    return GLOBAL.alloc(bytes == 0 ? 1 : bytes, 1);
}

void zlib_free(void*, void* block) noexcept { alloc_reserve::ReserveAlloc::dealloc(block); }

// A size of 0 is asked for as 1 byte, so a null result means failure and not an empty request.
void* png_alloc(png_struct_def*, std::size_t size) noexcept { return GLOBAL.alloc(size == 0 ? 1 : size, 1); }

void png_free(png_struct_def*, void* block) noexcept { alloc_reserve::ReserveAlloc::dealloc(block); }

}  // namespace pennon_memory::c_alloc
