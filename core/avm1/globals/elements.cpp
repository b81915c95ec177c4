/*
 * Copies array elements between a property map and a plain vector in one walk over the map's
 * slots. Reading and writing both try the quick case first, where one run covers the wanted
 * indexes and position alone gives the element. Otherwise they visit each slot, skip the dead ones
 * and work out an index from the run place or the decimal name. Names and string values are
 * prefetched a few places ahead of that work.
 */
#include "core/avm1/globals/elements.hpp"

#include "core/avm1/object_data.hpp"

namespace pennon_core::avm1::globals {

namespace {

// The index a canonical decimal name stands for, when below `len`.
std::optional<uint32_t> index_of_name(WStr name, uint32_t len) {
    const uint32_t n = name.len();
    // Ten digits are enough for any 32-bit index, and the sum below can't overflow 64 bits.
    if (n == 0 || n > 10) return std::nullopt;
    const uint16_t first = name.at(0);
    // Only the canonical form is an element: "0" is index 0, but "07" is an ordinary property
    // name.
    if (first < '0' || first > '9' || (first == '0' && n > 1)) return std::nullopt;
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t u = name.at(i);
        if (u < '0' || u > '9') return std::nullopt;
        v = v * 10 + (u - '0');
    }
    if (v >= len) return std::nullopt;
    return static_cast<uint32_t>(v);
}

// The index of the entry at `pos` when below `len`: a run entry's by its
// place, another's by its name.
std::optional<uint32_t> index_at(const PropertyMap<Property>& props, uint32_t pos, uint32_t len) {
    if (const uint32_t i = props.run_index(pos); i != PropertyMap<Property>::NONE)
        return i < len ? std::optional<uint32_t>(i) : std::nullopt;
    return index_of_name(props.name(pos), len);
}

// Each name is a box pointing at its text, both apart from the map: fetch
// them a few entries ahead so the misses overlap instead of queueing.
constexpr uint32_t kAhead = 8;

// Works in two stages: the box 16 slots ahead, then the text 8 ahead. The text's address is read
// from the box, which should be in the cache by then.
void prefetch_name(const PropertyMap<Property>& props, uint32_t pos) {
    if (pos + 2 * kAhead < props.slot_count())
        if (const auto* r = props.name(pos + 2 * kAhead).repr().get()) __builtin_prefetch(r);
    if (pos + kAhead < props.slot_count())
        if (const auto* r = props.name(pos + kAhead).repr().get()) __builtin_prefetch(r->ptr());
}

}  // namespace

std::optional<std::vector<Value>> dense_elements(Object array, int32_t len) {
    // The test for len <= 0 must come before the casts, which would turn a negative length into a
    // huge one.
    if (array.native().kind != NativeObject::Kind::Array || len <= 0) return std::nullopt;
    const auto& props = array.ptr()->properties;
    if (static_cast<uint32_t>(len) > props.slot_count()) return std::nullopt;
    std::vector<Value> out(static_cast<size_t>(len));
    const auto ulen = static_cast<uint32_t>(len);
    if (props.run_whole() && props.run_len() >= ulen) {
        // The elements in one run: no names to read.
        const uint32_t base = props.run_base();
        for (uint32_t i = 0; i < ulen; ++i) out[i] = props.value(base + i).value;
        return out;
    }
    for (uint32_t pos = 0; pos < props.slot_count(); ++pos) {
        prefetch_name(props, pos);
        if (!props.live(pos)) continue;
        // Entries such as "length", or an index of ulen or more, give no index and are passed
        // over.
        if (const auto i = index_at(props, pos, ulen)) out[*i] = props.value(pos).value;
    }
    return out;
}

void prefetch_strings(const std::vector<Value>& values, size_t i) {
    if (i + 2 * kAhead < values.size() && values[i + 2 * kAhead].is_string())
        __builtin_prefetch(values[i + 2 * kAhead].get_string().repr().get());
    if (i + kAhead < values.size() && values[i + kAhead].is_string())
        __builtin_prefetch(values[i + kAhead].get_string().repr()->ptr());
}

std::vector<uint32_t> store_elements(pennon_gc::Mutation& mc, Object array, const std::vector<Value>& values) {
    auto& props = array.ptr().write(mc).properties;
    const auto n = static_cast<uint32_t>(values.size());
    if (props.run_whole() && props.run_len() >= n) {
        const uint32_t base = props.run_base();
        for (uint32_t i = 0; i < n; ++i) {
            Property& p = props.value_mut_quiet(base + i);
            if ((p.attributes & attr::READ_ONLY) == 0) store_value(props, base + i, p, values[i]);
        }
        // The run covers every index, so nothing is missing, even where a read-only entry kept its
        // value.
        return {};
    }
    std::vector<bool> stored(n);
    for (uint32_t pos = 0; pos < props.slot_count(); ++pos) {
        prefetch_name(props, pos);
        if (!props.live(pos)) continue;
        const auto i = index_at(props, pos, n);
        if (!i) continue;
        // Marked before the read-only test, so that a read-only element is not reported as missing
        // and then added by the caller.
        stored[*i] = true;
        Property& p = props.value_mut(pos);
        if ((p.attributes & attr::READ_ONLY) != 0) continue;
        p.value = values[*i];
        // Keeps just these two flags and clears all others.
        p.attributes &= attr::DONT_ENUM | attr::DONT_DELETE;
    }
    // Built in ascending order, so the caller adds the elements by rising index.
    std::vector<uint32_t> missing;
    for (uint32_t i = 0; i < n; ++i)
        if (!stored[i]) missing.push_back(i);
    return missing;
}

}  // namespace pennon_core::avm1::globals
