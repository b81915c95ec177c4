#pragma once
// The Properties panel's rows without the GUI: every (namespace, property)
// of the object's vtable under each name, their order by the name's UTF-8
// bytes (equal names keep the table's order), and the two filters.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/namespace.hpp"
#include "core/avm2/property.hpp"
#include "core/avm2/vtable.hpp"
#include "core/debug/avm2_object_window_state.hpp"
#include "core/debug/debug_handle.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// The name views the arena's ASCII text, or a converted copy the rows own;
// valid for the frame.
struct PropertyRow {
    std::string_view name;
    pennon_core::avm2::Namespace ns;
    pennon_core::avm2::Property property;
};
// The rows in the table's order, each with its name's first eight bytes as
// a big-endian number (short names padded with zeros): ordering by it
// orders by those bytes.
struct PropertyRows {
    std::vector<PropertyRow> rows;
    std::vector<std::uint64_t> prefixes;
    std::deque<std::string> converted_names;
};

// The sort's buffers, kept so that sorting each frame allocates nothing;
// `order` holds the last sort's row indices.
struct PropertyOrder {
    struct Key {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    std::vector<Key> keys;
    std::vector<Key> spare;
    std::vector<std::uint32_t> order;
};

std::uint64_t property_name_prefix(std::string_view name);
// The rows' indices sorted, stable, by the name's UTF-8 bytes alone.
const std::vector<std::uint32_t>& sort_property_order(const PropertyRows& rows, PropertyOrder& buffers);
// The rows themselves so sorted.
void sort_property_rows(std::vector<PropertyRow>& rows);
// In the table's order, names converted; unsorted.
PropertyRows collect_property_rows(pennon_gc::Mutation& mc, pennon_core::avm2::VTable vtable);
}  // namespace pennon_debug_ui

namespace pennon_core {

// The rows of one traits table with their names converted, with a root on
// the table's shape: while it is held the shape (and the names and
// namespaces the rows view) stays, so its address names it. The sort's
// buffers live beside them; the sort itself runs every frame.
struct Avm2PropertyRowsCache {
    DebugHandle<avm2::ShapeData> shape;
    pennon_debug_ui::PropertyRows rows;
    pennon_debug_ui::PropertyOrder order;
};

}  // namespace pennon_core

namespace pennon_debug_ui {

// The rows of the vtable's traits: the cached ones while its shape is the
// cached one, else collected and converted anew into the cache.
pennon_core::Avm2PropertyRowsCache& property_rows_of(pennon_core::UpdateContext& ctx,
                                                     std::shared_ptr<pennon_core::Avm2PropertyRowsCache>& cache,
                                                     pennon_core::avm2::VTable vtable);
// The search text with A to Z lowered and nothing else changed.
std::string property_needle(std::string_view search);
// Slots, constants and readable accessors that pass the visibility option
// and hold the needle; methods and write-only accessors never.
bool property_row_listed(const PropertyRow& row, bool show_private_items, std::string_view needle);
// A getter's cache key: the namespace's URI (empty for the any-namespace).
std::string namespace_uri_text(pennon_core::avm2::Namespace ns);

}  // namespace pennon_debug_ui
