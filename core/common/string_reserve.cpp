// Mappings of appended strings, listed by address: strings are freed by
// whichever player thread collects them.
#include "core/common/string_reserve.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace pennon_common::avm_string::reserved {
namespace {

struct Mappings {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::size_t> sizes;
};

Mappings& mappings() {
    static Mappings* m = new Mappings();  // never destroyed: strings may outlive static destruction
    return *m;
}

struct Zeros {
    std::mutex mutex;
    std::atomic<const void*> ptr{nullptr};
    std::atomic<std::size_t> bytes{0};
};

Zeros& zero_maps() {
    static Zeros* z = new Zeros();  // never destroyed, as the mappings
    return *z;
}

}  // namespace

void* reserve(std::size_t bytes) noexcept {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    try {
        auto& m = mappings();
        std::lock_guard lock(m.mutex);
        m.sizes.emplace(reinterpret_cast<std::uintptr_t>(p), bytes);
    } catch (...) {
        munmap(p, bytes);
        return nullptr;
    }
    return p;
}

std::size_t size_of(const void* p) noexcept {
    auto& m = mappings();
    std::lock_guard lock(m.mutex);
    const auto it = m.sizes.find(reinterpret_cast<std::uintptr_t>(p));
    return it == m.sizes.end() ? 0 : it->second;
}

bool release(void* p) noexcept {
    std::size_t bytes = 0;
    {
        auto& m = mappings();
        std::lock_guard lock(m.mutex);
        const auto it = m.sizes.find(reinterpret_cast<std::uintptr_t>(p));
        if (it == m.sizes.end()) return false;
        bytes = it->second;
        m.sizes.erase(it);
    }
    munmap(p, bytes);
    return true;
}

const void* zeros(std::size_t bytes) noexcept {
    auto& z = zero_maps();
    // Read in this order against the writer's: a size seen covers its pointer.
    if (bytes <= z.bytes.load(std::memory_order_acquire)) return z.ptr.load(std::memory_order_acquire);
    std::lock_guard lock(z.mutex);
    if (bytes <= z.bytes.load(std::memory_order_relaxed)) return z.ptr.load(std::memory_order_relaxed);
    // Powers of two: all of them together take at most twice the largest.
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(bytes, 65536));
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    z.ptr.store(p, std::memory_order_release);
    z.bytes.store(size, std::memory_order_release);
    return p;
}

}  // namespace pennon_common::avm_string::reserved
