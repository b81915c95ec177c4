/*
 * Hashes and compares property names, hands out property ids and records the first "__resolve"
 * name. The hash ignores case even when name_eq compares exactly, so "Foo" and "foo" share a hash
 * yet may differ as keys. Counters and the flag are process-wide atomics; id blocks belong to one
 * thread, so using them needs no lock.
 */
#include "core/avm1/property_name.hpp"

#include <atomic>

#include "wstr/ops.hpp"
#include "wstr/utils.hpp"

namespace pennon_core::avm1 {

std::atomic<uint64_t> detail::g_lookup_epoch{1};
std::atomic<uint64_t> detail::g_lookup_fills{1};
std::atomic<bool> detail::g_resolve_named{false};

namespace {

std::atomic<uint32_t> g_next_property_id{1};

inline uint16_t fold(uint16_t u) noexcept {
    if (u < 0x80) return (u >= 'A' && u <= 'Z') ? static_cast<uint16_t>(u + 0x20) : u;
    return pennon_wstr::utils::swf_to_lowercase(u);
}

template <class U>
uint64_t hash_units(const U* p, uint32_t n) noexcept {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint32_t i = 0; i < n; ++i) {
        h ^= fold(p[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

uint64_t name_hash(WStr name) noexcept {
    if (name.is_wide()) return hash_units(name.wide_ptr(), name.len());
    return hash_units(name.bytes_ptr(), name.len());
}

bool is_resolve_name(WStr name) noexcept {
    static constexpr char kResolve[] = "__resolve";
    if (name.len() != 9) return false;
    for (uint32_t i = 0; i < 9; ++i)
        if (fold(name.at(i)) != static_cast<uint16_t>(kResolve[i])) return false;
    return true;
}

void note_resolve(WStr name) noexcept {
    // The exchange returns the old flag, so only the first such name starts a new epoch.
    if (is_resolve_name(name) && !detail::g_resolve_named.exchange(true, std::memory_order_relaxed))
        bump_lookup_epoch();
}

namespace {
constexpr uint32_t kIdBlock = 4096;
}  // namespace

constinit thread_local detail::PropertyIdBlock detail::t_property_ids;

uint32_t detail::refill_property_ids(uint32_t n) noexcept {
    PropertyIdBlock& b = t_property_ids;
    // An oversized request gets its own range and leaves the current block usable. Otherwise the
    // block's leftover ids are dropped: with 3 left and n = 5, those 3 are never issued, so ids
    // are unique but can have gaps.
    if (n > kIdBlock) return g_next_property_id.fetch_add(n, std::memory_order_relaxed);
    b.next = g_next_property_id.fetch_add(kIdBlock, std::memory_order_relaxed);
    b.end = b.next + kIdBlock;
    const uint32_t id = b.next;
    b.next += n;
    return id;
}

bool name_eq(WStr a, WStr b, bool case_sensitive) noexcept {
    if (a.len() != b.len()) return false;
    if (case_sensitive) return pennon_wstr::ops::str_eq(a, b);
    return pennon_wstr::ops::str_eq_ignore_case(a, b);
}

}  // namespace pennon_core::avm1
