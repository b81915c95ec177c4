// The least any replacement of operator new can do, built like the operator: a
// call, malloc, one test of its result, the failure path out of line. Measured
// beside the operator, it shows what is left to shave: the call itself.
#include <cstdlib>
#include <new>

namespace memory_bench {

[[gnu::cold, gnu::noinline]] void* checked_failed(std::size_t) { throw std::bad_alloc(); }

void* checked_malloc(std::size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) [[unlikely]]
        return checked_failed(size);
    return p;
}

void checked_free(void* p, std::size_t) noexcept { std::free(p); }

}  // namespace memory_bench
