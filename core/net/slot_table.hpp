#pragma once
// A table of entries by generational key: removing an entry frees its slot
// and bumps the slot's version, so a key that outlived its entry finds
// nothing; freed slots are used again. Index 0 and version 0 never name an
// entry (version 0 is a script object's "no key").
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pennon_core {

template <class Key, class T>
class SlotTable {
public:
    Key insert(T value) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.empty()) slots_.emplace_back();  // index 0 stays unused
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[index];
        s.version += 1;
        if (s.version == 0) s.version = 1;
        s.value.emplace(std::move(value));
        return Key{index, s.version};
    }
    T* get(Key k) {
        if (k.index == 0 || k.index >= slots_.size()) return nullptr;
        Slot& s = slots_[k.index];
        return s.version == k.version && s.value ? &*s.value : nullptr;
    }
    const T* get(Key k) const { return const_cast<SlotTable*>(this)->get(k); }
    std::optional<T> remove(Key k) {
        if (!get(k)) return std::nullopt;
        Slot& s = slots_[k.index];
        std::optional<T> out = std::move(s.value);
        s.value.reset();
        s.version += 1;
        free_.push_back(k.index);
        return out;
    }
    // Every entry in slot-index order.
    template <class F>
    void for_each(F&& f) {
        for (std::uint32_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].value) f(Key{i, slots_[i].version}, *slots_[i].value);
    }
    template <class F>
    void for_each(F&& f) const {
        for (std::uint32_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].value) f(Key{i, slots_[i].version}, *slots_[i].value);
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const Slot& s : slots_) n += s.value ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        std::uint32_t version = 0;
        std::optional<T> value;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace pennon_core
