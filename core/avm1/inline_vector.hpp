#pragma once
// A vector whose first N elements live inside it: the property map of an
// object with a few members (most objects a constructor makes) needs no
// storage of its own beside the object. Past N the elements move to a block
// of their own, growing as std::vector's do: up to the arena's small size
// from the size classes of the arena whose mutate runs (a block freed in a
// sweep goes back to its class, not through malloc and free), else from the
// process allocator. The block's first 16 bytes name the arena it came from
// (null: the process allocator's). An element type that declares
// `moves_as_bytes` (nothing refers to its place, nothing to do when it goes)
// grows a block of the process allocator by reallocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "gc/core.hpp"
#include "memory/reserve_alloc.hpp"

namespace pennon_core::avm1 {

template <class T, uint32_t N>
class InlineVector {
    static_assert(N > 0);

public:
    using value_type = T;

    InlineVector() noexcept = default;
    InlineVector(const InlineVector& o) {
        reserve(o.size_);
        for (uint32_t i = 0; i < o.size_; ++i) ::new (data_ + i) T(o.data_[i]);
        size_ = o.size_;
    }
    InlineVector(InlineVector&& o) noexcept { take(o); }
    InlineVector& operator=(const InlineVector& o) {
        if (this != &o) {
            InlineVector copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    InlineVector& operator=(InlineVector&& o) noexcept {
        if (this != &o) {
            clear();
            release();
            data_ = room();
            cap_ = N;
            take(o);
        }
        return *this;
    }
    ~InlineVector() {
        clear();
        release();
    }

    size_t size() const noexcept { return size_; }
    size_t capacity() const noexcept { return cap_; }
    bool empty() const noexcept { return size_ == 0; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T& operator[](size_t i) noexcept { return data_[i]; }
    const T& operator[](size_t i) const noexcept { return data_[i]; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }

    void push_back(T&& v) {
        if (size_ == cap_) move_to(std::max<size_t>(size_t{cap_} * 2, size_t{size_} + 1));
        ::new (data_ + size_) T(std::move(v));
        ++size_;
    }
    // push_back where the caller knows there is room (size() < capacity()).
    void push_in_room(T&& v) noexcept {
        ::new (data_ + size_) T(std::move(v));
        ++size_;
    }
    void pop_back() noexcept { data_[--size_].~T(); }
    void resize(size_t n) {
        if (n > cap_) move_to(std::max<size_t>(size_t{cap_} * 2, n));
        while (size_ > n) pop_back();
        for (; size_ < n; ++size_) ::new (data_ + size_) T();
    }
    void reserve(size_t n) {
        if (n > cap_) move_to(n);
    }
    // Keeps the storage, as std::vector's does.
    void clear() noexcept {
        while (size_ > 0) pop_back();
    }
    bool is_inline() const noexcept { return data_ == room(); }

private:
    T* room() noexcept { return std::launder(reinterpret_cast<T*>(room_)); }
    const T* room() const noexcept { return std::launder(reinterpret_cast<const T*>(room_)); }

    // In front of a block's elements: where the block came from.
    static constexpr size_t kPrefix = 16;
    static_assert(alignof(T) <= kPrefix);
    static pennon_gc::ArenaCore*& source(void* block) noexcept { return *static_cast<pennon_gc::ArenaCore**>(block); }
    void* block() const noexcept { return reinterpret_cast<std::byte*>(data_) - kPrefix; }
    static size_t block_bytes(size_t n) noexcept { return kPrefix + n * sizeof(T); }

    void move_to(size_t n) {
        if (n > (UINT32_MAX - kPrefix) / sizeof(T)) throw std::bad_alloc();
        const size_t bytes = block_bytes(n);
        pennon_gc::ArenaCore* arena = pennon_gc::entered_arena();
        if (bytes > pennon_gc::ArenaCore::kSmallMax) arena = nullptr;
        // A block of elements that move as their bytes grows in place where
        // it can (a large one is remapped): no copy, and none of the block's
        // pages touched again.
        if constexpr (requires { typename T::moves_as_bytes; }) {
            static_assert(std::is_trivially_destructible_v<T>);
            if (!arena && !is_inline() && !source(block())) {
                void* grown = pennon_memory::alloc_reserve::GLOBAL.realloc(block(), block_bytes(cap_), kPrefix, bytes);
                if (!grown) throw std::bad_alloc();
                data_ = reinterpret_cast<T*>(static_cast<std::byte*>(grown) + kPrefix);
                cap_ = static_cast<uint32_t>(n);
                return;
            }
        }
        void* fresh_block =
            arena ? arena->allocate_storage(bytes) : pennon_memory::alloc_reserve::GLOBAL.alloc(bytes, kPrefix);
        if (!fresh_block) throw std::bad_alloc();
        source(fresh_block) = arena;
        T* fresh = reinterpret_cast<T*>(static_cast<std::byte*>(fresh_block) + kPrefix);
        for (uint32_t i = 0; i < size_; ++i) {
            ::new (fresh + i) T(std::move(data_[i]));
            data_[i].~T();
        }
        release();
        data_ = fresh;
        cap_ = static_cast<uint32_t>(n);
    }
    void release() noexcept {
        if (is_inline()) return;
        void* b = block();
        if (pennon_gc::ArenaCore* arena = source(b)) arena->release_storage(b, block_bytes(cap_));
        else pennon_memory::alloc_reserve::ReserveAlloc::dealloc(b);
    }
    // Into an empty vector with its own room.
    void take(InlineVector& o) noexcept {
        if (o.is_inline()) {
            for (uint32_t i = 0; i < o.size_; ++i) {
                ::new (data_ + i) T(std::move(o.data_[i]));
                o.data_[i].~T();
            }
        } else {
            data_ = o.data_;
            cap_ = o.cap_;
            o.data_ = o.room();
            o.cap_ = N;
        }
        size_ = o.size_;
        o.size_ = 0;
    }

    T* data_ = room();
    uint32_t size_ = 0;
    uint32_t cap_ = N;
    alignas(T) std::byte room_[N * sizeof(T)];
};

}  // namespace pennon_core::avm1
