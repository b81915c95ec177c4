#pragma once
// The per-object header every arena allocation starts with, and the per-type
// table that stands in for a virtual base: one static table per collectable
// type, so objects carry no vtable pointer of their own beyond the header.
#include <cstddef>
#include <cstdint>

namespace pennon_gc {

class Tracer;

struct TypeInfo {
    // Visits every handle the payload holds; null for types that hold none.
    void (*trace)(const void* payload, Tracer& tracer);
    // Runs the payload's destructor and answers the outside bytes it owned
    // just before (its gc_external_bytes()); null when the destructor is
    // trivial and the type owns no outside memory.
    std::size_t (*destroy)(void* payload) noexcept;
    // Bytes of outside memory the payload owns now (its gc_external_bytes());
    // null for types that own none.
    std::size_t (*external)(const void* payload) noexcept;
    std::uint32_t size;
};

// 16 bytes: the type table and the link to the next object of the arena's
// object list, whose low four bits carry the colour flags (headers are 16-byte
// aligned). The payload follows directly.
struct alignas(16) GcHeader {
    const TypeInfo* type;
    std::uintptr_t link;

    static constexpr std::uintptr_t kMark = 1;    // strong mark, compared with the epoch bit
    static constexpr std::uintptr_t kWeak = 2;    // reached through a weak handle, same
    static constexpr std::uintptr_t kQueued = 4;  // on the gray stack
    static constexpr std::uintptr_t kDead = 8;    // payload destroyed, header kept for weak handles
    static constexpr std::uintptr_t kFlags = 15;

    void* payload() noexcept { return this + 1; }
    const void* payload() const noexcept { return this + 1; }
    GcHeader* next() const noexcept { return reinterpret_cast<GcHeader*>(link & ~kFlags); }

    static GcHeader* of(const void* payload) noexcept {
        return const_cast<GcHeader*>(static_cast<const GcHeader*>(payload) - 1);
    }
};
static_assert(sizeof(GcHeader) == 16);

template <class T>
void trace_thunk(const void* payload, Tracer& tracer);

}  // namespace pennon_gc
