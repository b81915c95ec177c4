/*
 * Hands out owned buffers after weighing large requests against the memory ceiling. The
 * constructors turn down sizes out of range, ask admission from a threshold up, and pass on to one
 * shared allocate, which takes the block from the reserve allocator. While the thread's admit-all
 * flag is on, nothing is asked. Refusal and allocation failure both come back as none, so a caller
 * cannot tell them apart.
 */
#include "memory/admission.hpp"
#include "memory/state_internal.hpp"

#include "base/panic.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_log.hpp"
#include "memory/reserve_alloc.hpp"
#include "memory/saturating.hpp"

#include <cstdlib>
#include <limits>

namespace pennon_memory::admission {

namespace {

constexpr const char* kAdmissionLog = "pennon_render::admission";
constexpr const char* PIXELS = "a bitmap's pixels";

thread_local bool ADMIT_ALL = false;

// Allocates exactly `count` elements; tells admission when the reserve was let go
// meanwhile (by this or any other allocation).
template <class T>
std::optional<Buffer<T>> allocate(std::size_t count, bool zeroed) {
    using alloc_reserve::GLOBAL;
    if (count == 0) return Buffer<T>{};
    // The counter is read on both sides of the allocation: a change means the reserve went, and
    // that is reported even when this call got its block.
    const std::uint32_t releases = alloc_reserve::PROCESS.releases.load();
    void* block =
        zeroed ? GLOBAL.alloc_zeroed(count * sizeof(T), alignof(T)) : GLOBAL.alloc(count * sizeof(T), alignof(T));
    if (alloc_reserve::PROCESS.releases.load() != releases) alloc_admission::note_alloc_failed();
    if (block == nullptr) return std::nullopt;
    // Zeroed blocks count as full at once; others start at length 0, so unwritten elements stay
    // outside the length.
    return Buffer<T>::adopt(block, zeroed ? count : 0, count);
}

bool ask(std::uint64_t bytes, alloc_admission::Kind kind, std::string_view what) {
    return alloc_admission::admits_weighed(bytes, kind, what);
}

}  // namespace

void free_block(void* block) noexcept { alloc_reserve::ReserveAlloc::dealloc(block); }

// Blocks are the C allocator's (free_block frees them), so realloc may cut them.
void* shrink_block(void* block, std::size_t size) noexcept { return std::realloc(block, size); }

void buffer_over_capacity() { pennon::panic("a fallible buffer was filled past its capacity"); }

bool admit_all() noexcept { return ADMIT_ALL; }

// Saving the old flag lets scopes nest: leaving an inner one keeps admit-all on for the outer. A
// scope must end on the thread that opened it, as the flag is per thread.
AdmitAllScope::AdmitAllScope() noexcept : previous_(ADMIT_ALL) { ADMIT_ALL = true; }
AdmitAllScope::~AdmitAllScope() { ADMIT_ALL = previous_; }

std::optional<Buffer<Pixel>> try_with_capacity(std::size_t count) {
    // 2^62 pixels of 4 bytes would be 2^64 and wrap to 0, so the count is checked before the
    // product.
    if (static_cast<std::uint64_t>(count) >= (std::uint64_t{1} << 62)) return std::nullopt;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * 4;
    // Requests from 262144 pixels up (1048576 bytes) are asked about; smaller ones go straight to
    // the allocator.
    if (ADMIT_ALL) {
        alloc_admission::note_held(bytes);
    } else if (count >= 262144 && !ask(bytes, alloc_admission::Kind::Needed, PIXELS)) {
        return std::nullopt;
    }
    return allocate<Pixel>(count, false);
}

std::optional<Buffer<std::uint8_t>> try_with_capacity_bytes(std::size_t count, std::string_view what) {
    if (count == std::numeric_limits<std::size_t>::max()) return std::nullopt;
    if (ADMIT_ALL) {
        alloc_admission::note_held(count);
    } else if (count >= MIB && !ask(count, alloc_admission::Kind::Needed, what)) {
        return std::nullopt;
    }
    return allocate<std::uint8_t>(count, false);
}

std::optional<Buffer<Pixel>> try_with_capacity_working(std::size_t count, std::uint64_t working_bytes) {
    if (static_cast<std::uint64_t>(count) >= (std::uint64_t{1} << 62)) return std::nullopt;
    // The larger figure is weighed, so a working size given too low still covers the pixels:
    // 1000000 pixels with 3000000 working bytes weigh 4000000.
    const std::uint64_t weighed = std::max(working_bytes, static_cast<std::uint64_t>(count) * 4);
    // A saturated size is no real figure, so it is refused even under admit-all.
    if (weighed == saturating::MAX) return std::nullopt;
    // Under admit-all this constructor neither asks nor notes the bytes as held.
    if (weighed >= MIB && !ADMIT_ALL && !ask(weighed, alloc_admission::Kind::Working, "an image decode's buffers"))
        return std::nullopt;
    return allocate<Pixel>(count, false);
}

std::optional<Buffer<std::uint8_t>> try_zeroed(std::size_t size) {
    if (ADMIT_ALL) {
        alloc_admission::note_held(size);
    } else if (size >= MIB && !ask(size, alloc_admission::Kind::Needed, PIXELS)) {
        return std::nullopt;
    }
    if (size == 0) return Buffer<std::uint8_t>{};
    if (size > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max())) return std::nullopt;
    return allocate<std::uint8_t>(size, true);
}

void note_refused(std::string_view what, std::uint32_t width, std::uint32_t height) {
    const std::uint64_t limit = memory_ceiling::LIMIT.load();
    const std::uint64_t used = limit == 0 ? 0 : memory_ceiling::USED.load();
    memory_log::say(memory_log::Level::Debug, kAdmissionLog, "Memory ceiling: refused {} of {}x{} ({}/{} MB)", what,
                    width, height, saturating::mb_down(used), saturating::mb_down(limit));
}

}  // namespace pennon_memory::admission

namespace pennon_memory::alloc_admission {

// Defined here because allocate is private to this source file.
std::optional<admission::Buffer<std::uint8_t>> alloc_zeroed_bytes(std::size_t size) {
    if (size == 0) return admission::Buffer<std::uint8_t>{};
    if (size > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max())) return std::nullopt;
    return admission::allocate<std::uint8_t>(size, true);
}

std::optional<admission::Buffer<std::uint8_t>> alloc_bytes(std::size_t size) {
    if (size == 0) return admission::Buffer<std::uint8_t>{};
    if (size > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max())) return std::nullopt;
    return admission::allocate<std::uint8_t>(size, false);
}

}  // namespace pennon_memory::alloc_admission
