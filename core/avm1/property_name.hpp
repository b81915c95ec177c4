#pragma once
// Names of properties: the case-folding hash every map uses, the process-wide
// property ids, and the note that some map has held a "__resolve" name.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "wstr/common.hpp"

namespace pennon_core::avm1 {

using pennon_wstr::WStr;

// FNV-1a over the code units folded to Flash lower case: equal for all forms
// of a name that differ only in case, in either width.
uint64_t name_hash(WStr name) noexcept;
// name_hash of a name with no letters to fold (lower case ASCII, digits,
// '_'), known at compile time.
constexpr uint64_t folded_name_hash(std::string_view name) noexcept {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    return h;
}

// Whether a name is "__resolve" in any case.
bool is_resolve_name(WStr name) noexcept;
// Sets the resolve flag when it is.
void note_resolve(WStr name) noexcept;

// The epoch of cached name lookups: any change that could alter what a
// cached lookup found (a property added to or removed from an observed map,
// its attributes or getter changed, a prototype replaced, and the start of
// every script run, since collection runs between runs) starts a new one.
namespace detail {
extern std::atomic<std::uint64_t> g_lookup_epoch;
extern std::atomic<bool> g_resolve_named;
}  // namespace detail
// Whether any map has ever held a "__resolve" key; never cleared.
inline bool resolve_named() noexcept { return detail::g_resolve_named.load(std::memory_order_relaxed); }
inline std::uint64_t lookup_epoch() noexcept { return detail::g_lookup_epoch.load(std::memory_order_relaxed); }
inline void bump_lookup_epoch() noexcept { detail::g_lookup_epoch.fetch_add(1, std::memory_order_relaxed); }

// Counts the refills of variable lookup entries (and their moves to another
// call's local object): an answer several entries gave together holds while
// neither the epoch nor this count moves.
namespace detail {
extern std::atomic<std::uint64_t> g_lookup_fills;
}  // namespace detail
inline std::uint64_t lookup_fills() noexcept { return detail::g_lookup_fills.load(std::memory_order_relaxed); }
inline void note_lookup_fill() noexcept { detail::g_lookup_fills.fetch_add(1, std::memory_order_relaxed); }

// Each thread takes its property ids in blocks (a locked add for each new
// member was a large part of making an object); a block's next id is taken
// inline, as every new member asks for one.
namespace detail {
struct PropertyIdBlock {
    uint32_t next = 0;
    uint32_t end = 0;
};
extern constinit thread_local PropertyIdBlock t_property_ids;
// The first of `n` ids past the thread's block: a new block, or `n` ids
// of their own beyond a block's size.
uint32_t refill_property_ids(uint32_t n) noexcept;
}  // namespace detail
// The first of `n` consecutive fresh ids, unique among every player's.
inline uint32_t next_property_ids(uint32_t n) noexcept {
    detail::PropertyIdBlock& b = detail::t_property_ids;
    if (b.end - b.next < n) [[unlikely]]
        return detail::refill_property_ids(n);
    const uint32_t id = b.next;
    b.next += n;
    return id;
}
// The next property id (the first is 1).
inline uint32_t next_property_id() noexcept { return next_property_ids(1); }

// Exact (unit by unit, across widths) or Flash case-folded equality.
bool name_eq(WStr a, WStr b, bool case_sensitive) noexcept;

// SWF 7 and above compare names exactly; older movies ignore case.
inline bool case_sensitive_for(uint8_t swf_version) noexcept { return swf_version >= 7; }

}  // namespace pennon_core::avm1
