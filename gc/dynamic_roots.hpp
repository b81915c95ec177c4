#pragma once
// Strong handles that live outside the arena between mutate calls (futures,
// debug windows' handles). A DynamicRootSet is a traced value kept in the root (or
// in an object reachable from it); `stash` gives a DynamicRoot, a copyable
// handle that may be kept anywhere and keeps its object alive until its last
// copy is dropped; `fetch` turns it back into a Gc inside a later mutate call.
#include "gc/gc.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace pennon_gc {

namespace detail {
struct RootSlot {
    GcHeader* header;
    std::uint64_t set_id;
};
}  // namespace detail

template <class T>
class DynamicRoot {
public:
    DynamicRoot() = default;
    explicit operator bool() const noexcept { return slot_ != nullptr; }
    // Identity of the object held (usable without the arena).
    const void* address() const noexcept { return slot_ ? slot_->header->payload() : nullptr; }
    friend bool operator==(const DynamicRoot& a, const DynamicRoot& b) noexcept { return a.address() == b.address(); }

private:
    friend class DynamicRootSet;
    explicit DynamicRoot(std::shared_ptr<const detail::RootSlot> slot) : slot_(std::move(slot)) {}
    std::shared_ptr<const detail::RootSlot> slot_;
};

[[noreturn]] void foreign_dynamic_root();

class DynamicRootSet {
public:
    DynamicRootSet() : id_(next_id()) {}
    DynamicRootSet(const DynamicRootSet&) = delete;
    DynamicRootSet& operator=(const DynamicRootSet&) = delete;
    DynamicRootSet(DynamicRootSet&&) noexcept = default;
    DynamicRootSet& operator=(DynamicRootSet&&) noexcept = default;

    template <class T>
    DynamicRoot<T> stash(Mutation& mc, Gc<T> g) const {
        auto slot = std::make_shared<const detail::RootSlot>(detail::RootSlot{g.header(), id_});
        // This set may have been traced already in the running cycle.
        mc.forward_barrier(g.erase());
        slots_.push_back(slot);
        return DynamicRoot<T>(std::move(slot));
    }
    // Panics when the handle came from another set.
    template <class T>
    Gc<T> fetch(const DynamicRoot<T>& root) const {
        if (!root.slot_ || root.slot_->set_id != id_) foreign_dynamic_root();
        return GcErased(root.slot_->header).template downcast_unchecked<T>();
    }
    template <class T>
    bool owns(const DynamicRoot<T>& root) const noexcept {
        return root.slot_ && root.slot_->set_id == id_;
    }
    // Handles still held (dropped ones are forgotten at the next trace).
    std::size_t size() const noexcept;

    void trace(Tracer& tracer) const;

private:
    static std::uint64_t next_id() noexcept;
    std::uint64_t id_;
    mutable std::vector<std::weak_ptr<const detail::RootSlot>> slots_;
};

}  // namespace pennon_gc
