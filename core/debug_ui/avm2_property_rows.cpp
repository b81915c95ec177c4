#include "core/debug_ui/avm2_property_rows.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "base/text.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "wstr/format.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace a2 = pennon_core::avm2;

PropertyRows collect_property_rows(pennon_gc::Mutation& mc, a2::VTable vtable) {
    const auto& traits = a2::ordered_traits(mc, vtable->shape);
    PropertyRows out;
    out.rows.reserve(traits.map.size());
    for (const auto& [name, bucket] : traits.map) {
        auto utf8 = pennon_wstr::WStrToUtf8(name.as_wstr()).to_utf8_lossy();
        std::string_view text = utf8.view();
        if (!utf8.is_borrowed()) text = out.converted_names.emplace_back(std::move(utf8).into_string());
        for (const auto& [ns, property] : bucket) out.rows.push_back({text, ns, property});
    }
    out.prefixes.reserve(out.rows.size());
    for (const auto& row : out.rows) out.prefixes.push_back(property_name_prefix(row.name));
    return out;
}

std::uint64_t property_name_prefix(std::string_view name) {
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < 8; ++i) p = (p << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return p;
}

namespace {

using Key = PropertyOrder::Key;

// Keys equal in their prefix by all their bytes, keeping their order: by
// insertion while the run is short (no buffer), else by stable_sort.
void sort_run(const std::vector<PropertyRow>& rows, Key* first, Key* last) {
    const auto less = [&](const Key& a, const Key& b) { return rows[a.index].name < rows[b.index].name; };
    if (last - first > 32) {
        std::stable_sort(first, last, less);
        return;
    }
    for (Key* i = first + 1; i < last; ++i) {
        const Key k = *i;
        Key* j = i;
        for (; j > first && less(k, *(j - 1)); --j) *j = *(j - 1);
        *j = k;
    }
}

// Stable radix passes over the prefix's bytes [from, to) (0 the lowest),
// lowest first, of the n keys at `keys`, `spare` as many beside; a byte
// that every key shares costs no pass. Each pass deals four stretches of
// the keys at once, each with its own places, since one stretch alone
// waits on the place it has just counted up (names share few bytes at
// each position). The keys end at `keys`.
void radix_passes(Key* keys, Key* spare, std::size_t n, int from, int to) {
    constexpr std::size_t ways = 4;
    std::size_t begin[ways + 1];
    for (std::size_t w = 0; w <= ways; ++w) begin[w] = w * n / ways;
    const std::size_t shortest = begin[1] - begin[0];
    Key* const given = keys;
    for (int b = from; b < to && n > 1; ++b) {
        const int shift = 8 * b;
        std::uint32_t places[ways][256] = {};
        for (std::size_t i = 0; i < shortest; ++i)
            for (std::size_t w = 0; w < ways; ++w) ++places[w][(keys[begin[w] + i].prefix >> shift) & 0xff];
        for (std::size_t w = 0; w < ways; ++w)
            for (std::size_t i = begin[w] + shortest; i < begin[w + 1]; ++i)
                ++places[w][(keys[i].prefix >> shift) & 0xff];
        const unsigned first = (keys[0].prefix >> shift) & 0xff;
        std::size_t shared = 0;
        for (std::size_t w = 0; w < ways; ++w) shared += places[w][first];
        if (shared == n) continue;
        std::uint32_t at = 0;
        for (int d = 0; d < 256; ++d)
            for (std::size_t w = 0; w < ways; ++w) {
                const std::uint32_t count = places[w][d];
                places[w][d] = at;
                at += count;
            }
        const auto deal = [&](std::size_t w, std::size_t i) {
            const Key& k = keys[i];
            spare[places[w][(k.prefix >> shift) & 0xff]++] = k;
        };
        for (std::size_t i = 0; i < shortest; ++i)
            for (std::size_t w = 0; w < ways; ++w) deal(w, begin[w] + i);
        for (std::size_t w = 0; w < ways; ++w)
            for (std::size_t i = begin[w] + shortest; i < begin[w + 1]; ++i) deal(w, i);
        std::swap(keys, spare);
    }
    if (keys != given) std::copy(keys, keys + n, given);
}

}  // namespace

// By the prefixes' upper four bytes first; runs equal in those then by the
// lower four (by insertion while short, as names mostly differ early), and
// runs of equal prefixes by their whole names. Every step is stable, so
// equal names keep the table's order.
const std::vector<std::uint32_t>& sort_property_order(const PropertyRows& rows, PropertyOrder& buffers) {
    const std::size_t n = rows.rows.size();
    auto& keys = buffers.keys;
    auto& spare = buffers.spare;
    keys.resize(n);
    spare.resize(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = {rows.prefixes[i], static_cast<std::uint32_t>(i)};
    radix_passes(keys.data(), spare.data(), n, 4, 8);
    for (std::size_t run = 0; run < n;) {
        std::size_t end = run + 1;
        while (end < n && keys[end].prefix >> 32 == keys[run].prefix >> 32) ++end;
        if (end - run > 16) {
            radix_passes(keys.data() + run, spare.data() + run, end - run, 0, 4);
        } else {
            for (std::size_t i = run + 1; i < end; ++i) {
                const Key k = keys[i];
                std::size_t j = i;
                for (; j > run && k.prefix < keys[j - 1].prefix; --j) keys[j] = keys[j - 1];
                keys[j] = k;
            }
        }
        run = end;
    }
    for (std::size_t run = 0; run < n;) {
        std::size_t end = run + 1;
        while (end < n && keys[end].prefix == keys[run].prefix) ++end;
        if (end - run > 1) sort_run(rows.rows, keys.data() + run, keys.data() + end);
        run = end;
    }
    buffers.order.resize(n);
    for (std::size_t i = 0; i < n; ++i) buffers.order[i] = keys[i].index;
    return buffers.order;
}

void sort_property_rows(std::vector<PropertyRow>& rows) {
    PropertyRows table;
    table.rows = rows;
    for (const auto& row : rows) table.prefixes.push_back(property_name_prefix(row.name));
    PropertyOrder buffers;
    const auto& order = sort_property_order(table, buffers);
    for (std::size_t i = 0; i < order.size(); ++i) rows[i] = table.rows[order[i]];
}

pennon_core::Avm2PropertyRowsCache& property_rows_of(pennon_core::UpdateContext& ctx,
                                                     std::shared_ptr<pennon_core::Avm2PropertyRowsCache>& cache,
                                                     a2::VTable vtable) {
    const a2::Shape shape = vtable->shape;
    if (!cache || cache->shape.identity() != shape.get()) {
        auto fresh = std::make_shared<pennon_core::Avm2PropertyRowsCache>();
        fresh->shape = pennon_core::DebugHandle<a2::ShapeData>::make(ctx.mc, ctx.root.dynamic_roots, shape);
        fresh->rows = collect_property_rows(ctx.mc, vtable);
        cache = std::move(fresh);
    }
    return *cache;
}

std::string property_needle(std::string_view search) { return pennon::ascii_lowercase(search); }

bool property_row_listed(const PropertyRow& row, bool show_private_items, std::string_view needle) {
    if (!show_private_items && !row.ns.is_public()) return false;
    using K = a2::Property::Kind;
    if (row.property.kind == K::Method) return false;
    if (row.property.kind == K::Virtual && !row.property.get) return false;
    if (needle.empty()) return true;
    return property_needle(row.name).find(needle) != std::string::npos;
}

std::string namespace_uri_text(a2::Namespace ns) {
    if (ns.is_any()) return {};
    return fmt::format("{}", ns.uri().as_wstr());
}

}  // namespace pennon_debug_ui
