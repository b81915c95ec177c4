// Mappings of appended strings, listed by address: strings are freed by
// whichever player thread collects them.
#include "core/common/string_reserve.hpp"

#include <sys/mman.h>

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

}  // namespace pennon_common::avm_string::reserved
