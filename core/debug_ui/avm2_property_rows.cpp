#include "core/debug_ui/avm2_property_rows.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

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
    sort_property_rows(out.rows);
    return out;
}

namespace {

// The name's first eight bytes as a big-endian number, short names padded
// with zeros: ordering by it orders by those bytes.
std::uint64_t name_prefix(std::string_view name) {
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < 8; ++i) p = (p << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return p;
}

struct PrefixKey {
    std::uint64_t prefix;
    std::uint32_t index;
};

// Sorted by the numbers (prefix, first place), which is several times
// quicker than comparing names and moving rows; runs of equal prefixes
// then by all their bytes, keeping their first order. Gives the order.
std::vector<PrefixKey> sorted_keys(const std::vector<PropertyRow>& rows) {
    std::vector<PrefixKey> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) keys[i] = {name_prefix(rows[i].name), static_cast<std::uint32_t>(i)};
    std::sort(keys.begin(), keys.end(), [](const PrefixKey& a, const PrefixKey& b) {
        return a.prefix < b.prefix || (a.prefix == b.prefix && a.index < b.index);
    });
    for (auto run = keys.begin(); run != keys.end();) {
        auto end = run + 1;
        while (end != keys.end() && end->prefix == run->prefix) ++end;
        if (end - run > 1)
            std::stable_sort(run, end,
                             [&](const auto& a, const auto& b) { return rows[a.index].name < rows[b.index].name; });
        run = end;
    }
    return keys;
}

}  // namespace

void sort_property_rows(std::vector<PropertyRow>& rows) {
    std::vector<PropertyRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& k : sorted_keys(rows)) sorted.push_back(rows[k.index]);
    rows = std::move(sorted);
}

const PropertyRows& property_rows_of(pennon_core::UpdateContext& ctx,
                                     std::shared_ptr<pennon_core::Avm2PropertyRowsCache>& cache, a2::VTable vtable) {
    const a2::Shape shape = vtable->shape;
    if (!cache || cache->shape.identity() != shape.get()) {
        auto fresh = std::make_shared<pennon_core::Avm2PropertyRowsCache>();
        fresh->shape = pennon_core::DebugHandle<a2::ShapeData>::make(ctx.mc, ctx.root.dynamic_roots, shape);
        fresh->rows = collect_property_rows(ctx.mc, vtable);
        cache = std::move(fresh);
    }
    return cache->rows;
}

std::string property_needle(std::string_view search) {
    std::string out(search);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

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
