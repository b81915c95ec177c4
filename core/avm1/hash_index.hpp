#pragma once
// A property map's hash index: slots of entry positions, held by one pointer
// (the slot count sits in the block just before the slots), so that a map
// small enough to go without one pays a word, not a vector's three.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace pennon_core::avm1 {

class HashIndex {
public:
    HashIndex() noexcept = default;
    HashIndex(const HashIndex& o) {
        if (o.slots_ == nullptr) return;
        slots_ = allocate(o.size());
        if (slots_ == nullptr) throw std::bad_alloc();
        std::copy_n(o.slots_, o.size(), slots_);
    }
    HashIndex(HashIndex&& o) noexcept : slots_(std::exchange(o.slots_, nullptr)) {}
    HashIndex& operator=(HashIndex o) noexcept {
        std::swap(slots_, o.slots_);
        return *this;
    }
    ~HashIndex() { clear(); }

    bool empty() const noexcept { return slots_ == nullptr; }
    size_t size() const noexcept { return slots_ == nullptr ? 0 : slots_[-1]; }
    uint32_t& operator[](size_t i) noexcept { return slots_[i]; }
    uint32_t operator[](size_t i) const noexcept { return slots_[i]; }
    void clear() noexcept {
        if (slots_ != nullptr) ::operator delete(slots_ - 1);
        slots_ = nullptr;
    }
    // `count` slots, each `fill`, in place of the old ones; false (the index
    // as it was) when the memory is not there.
    bool assign(size_t count, uint32_t fill) noexcept {
        uint32_t* fresh = allocate(count);
        if (fresh == nullptr) return false;
        std::fill_n(fresh, count, fill);
        clear();
        slots_ = fresh;
        return true;
    }

private:
    static uint32_t* allocate(size_t count) noexcept {
        if (count == 0 || count > UINT32_MAX) return nullptr;
        auto* block = static_cast<uint32_t*>(::operator new((count + 1) * sizeof(uint32_t), std::nothrow));
        if (block == nullptr) return nullptr;
        block[0] = static_cast<uint32_t>(count);
        return block + 1;
    }

    uint32_t* slots_ = nullptr;
};

}  // namespace pennon_core::avm1
