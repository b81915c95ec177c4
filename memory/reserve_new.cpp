// Every form of the global operator new/delete, so that every C++ allocation of
// the process reaches the emergency reserve when the system allocator fails.
// The sanitizers replace these operators themselves: under them this file only
// keeps its anchor and the standard library's operators stay in force.
#include "memory/reserve_alloc.hpp"

#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PENNON_KEEP_STANDARD_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PENNON_KEEP_STANDARD_NEW 1
#endif
#endif

// Pulled by the link option of pennon_memory so that this member is always linked.
extern "C" {
extern const int pennon_memory_global_new_anchor;
const int pennon_memory_global_new_anchor = 1;
}

#ifdef PENNON_KEEP_STANDARD_NEW

bool pennon_memory::alloc_reserve::replaces_global_new() noexcept { return false; }

#else

bool pennon_memory::alloc_reserve::replaces_global_new() noexcept { return true; }

namespace {

using pennon_memory::alloc_reserve::GLOBAL;
using pennon_memory::alloc_reserve::ReserveAlloc;

// The system allocator returned null: the reserve's cold path, then the
// standard's loop over the new-handler.
[[gnu::cold, gnu::noinline]] void* exhausted(std::size_t size, std::size_t align) {
    if (void* p = pennon_memory::alloc_reserve::failed(
            pennon_memory::alloc_reserve::Request{pennon_memory::alloc_reserve::Request::Op::Alloc, size, align}))
        return p;
    for (;;) {
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
        if (void* p = GLOBAL.alloc(size, align)) return p;
    }
}

[[gnu::cold, gnu::noinline]] void* exhausted_nothrow(std::size_t size, std::size_t align) noexcept {
    try {
        return exhausted(size, align);
    } catch (...) {
        return nullptr;
    }
}

// Plain new guarantees only the fundamental alignment, which malloc gives. The
// fast path is malloc and one test; everything else is out of line. glibc's
// malloc(0) gives a unique block, as new of 0 bytes must.
[[gnu::always_inline]] inline void* plain(std::size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) [[unlikely]]
        return exhausted(size, 1);
    return p;
}

[[gnu::always_inline]] inline void* plain_nothrow(std::size_t size) noexcept {
    void* p = std::malloc(size);
    if (p == nullptr) [[unlikely]]
        return exhausted_nothrow(size, 1);
    return p;
}

[[gnu::always_inline]] inline void* aligned(std::size_t size, std::align_val_t align) {
    if (size == 0) size = 1;
    const auto a = static_cast<std::size_t>(align);
    if (a <= 16 && a <= size) return plain(size);
    void* p = pennon_memory::alloc_reserve::system_attempt(
        pennon_memory::alloc_reserve::Request{pennon_memory::alloc_reserve::Request::Op::Alloc, size, a});
    if (p == nullptr) [[unlikely]]
        return exhausted(size, a);
    return p;
}

[[gnu::always_inline]] inline void* aligned_nothrow(std::size_t size, std::align_val_t align) noexcept {
    if (size == 0) size = 1;
    const auto a = static_cast<std::size_t>(align);
    if (a <= 16 && a <= size) return plain_nothrow(size);
    void* p = pennon_memory::alloc_reserve::system_attempt(
        pennon_memory::alloc_reserve::Request{pennon_memory::alloc_reserve::Request::Op::Alloc, size, a});
    if (p == nullptr) [[unlikely]]
        return exhausted_nothrow(size, a);
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return plain(size); }
void* operator new[](std::size_t size) { return plain(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return plain_nothrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return plain_nothrow(size); }
void* operator new(std::size_t size, std::align_val_t align) { return aligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return aligned(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return aligned_nothrow(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return aligned_nothrow(size, align);
}

void operator delete(void* p) noexcept { ReserveAlloc::dealloc(p); }
void operator delete[](void* p) noexcept { ReserveAlloc::dealloc(p); }
void operator delete(void* p, std::size_t) noexcept { ReserveAlloc::dealloc(p); }
void operator delete[](void* p, std::size_t) noexcept { ReserveAlloc::dealloc(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ReserveAlloc::dealloc(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ReserveAlloc::dealloc(p); }
void operator delete(void* p, std::align_val_t) noexcept { ReserveAlloc::dealloc(p); }
void operator delete[](void* p, std::align_val_t) noexcept { ReserveAlloc::dealloc(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { ReserveAlloc::dealloc(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { ReserveAlloc::dealloc(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { ReserveAlloc::dealloc(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { ReserveAlloc::dealloc(p); }

#endif
