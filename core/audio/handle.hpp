#pragma once
// Generational handles and the slot map that hands them out. A slot's version
// is odd while it holds a value; freeing it makes the version even, so a handle
// to a freed or re-used slot matches nothing.
#include <fmt/core.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pennon_core::backend::audio {

template <class Tag>
struct GenerationalHandle {
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t version = 1;

    static constexpr GenerationalHandle null() { return {}; }
    constexpr bool is_null() const { return index == std::numeric_limits<std::uint32_t>::max() && version == 1; }
    friend constexpr bool operator==(GenerationalHandle, GenerationalHandle) = default;

    // "SoundHandle(3v1)", or "SoundHandle(null)".
    std::string debug() const {
        if (is_null()) return fmt::format("{}(null)", Tag::name);
        return fmt::format("{}({}v{})", Tag::name, index, version);
    }
};

struct SoundHandleTag {
    static constexpr const char* name = "SoundHandle";
};
struct SoundInstanceHandleTag {
    static constexpr const char* name = "SoundInstanceHandle";
};
using SoundHandle = GenerationalHandle<SoundHandleTag>;
using SoundInstanceHandle = GenerationalHandle<SoundInstanceHandleTag>;

template <class Handle, class T>
class SlotMap {
public:
    // Fails (none) only when every index below the null index is taken.
    std::optional<Handle> insert(T value) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxEntries) return std::nullopt;
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back(Slot{0, std::nullopt});
            // Removing never allocates: the mix removes on the audio thread.
            free_.reserve(slots_.capacity());
        }
        Slot& s = slots_[index];
        s.version += 1;
        s.value.emplace(std::move(value));
        ++len_;
        return Handle{index, s.version};
    }

    T* get(Handle h) {
        if (h.index >= slots_.size()) return nullptr;
        Slot& s = slots_[h.index];
        return s.version == h.version && s.value ? &*s.value : nullptr;
    }
    const T* get(Handle h) const { return const_cast<SlotMap*>(this)->get(h); }
    bool contains(Handle h) const { return get(h) != nullptr; }

    std::optional<T> remove(Handle h) {
        T* v = get(h);
        if (!v) return std::nullopt;
        return remove_at(h.index);
    }

    void clear() {
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].value) remove_at(i);
    }

    std::size_t len() const { return len_; }

    // Visits every value in slot order; `f(value)` returning true removes it.
    template <class F>
    void retain_not(F&& f) {
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].value && f(*slots_[i].value)) remove_at(i);
    }
    template <class F>
    void for_each(F&& f) {
        for (auto& s : slots_)
            if (s.value) f(*s.value);
    }

private:
    static constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint32_t>::max() - 1;
    struct Slot {
        std::uint32_t version;
        std::optional<T> value;
    };
    std::optional<T> remove_at(std::uint32_t index) {
        Slot& s = slots_[index];
        std::optional<T> out = std::move(s.value);
        s.value.reset();
        s.version += 1;
        free_.push_back(index);
        --len_;
        return out;
    }
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t len_ = 0;
};

}  // namespace pennon_core::backend::audio
