#pragma once
// The Properties panel's rows without the GUI: every (namespace, property)
// of the object's vtable under each name, sorted by the name's UTF-8 bytes
// (equal names keep the table's order), and the two filters.
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/namespace.hpp"
#include "core/avm2/property.hpp"
#include "core/avm2/vtable.hpp"

namespace pennon_debug_ui {

struct PropertyRow {
    std::string name;
    pennon_core::avm2::Namespace ns;
    pennon_core::avm2::Property property;
};

// Stable, by the name's UTF-8 bytes alone.
void sort_property_rows(std::vector<PropertyRow>& rows);
std::vector<PropertyRow> collect_property_rows(pennon_gc::Mutation& mc, pennon_core::avm2::VTable vtable);
// The search text with A to Z lowered and nothing else changed.
std::string property_needle(std::string_view search);
// Slots, constants and readable accessors that pass the visibility option
// and hold the needle; methods and write-only accessors never.
bool property_row_listed(const PropertyRow& row, bool show_private_items, std::string_view needle);
// A getter's cache key: the namespace's URI (empty for the any-namespace).
std::string namespace_uri_text(pennon_core::avm2::Namespace ns);

}  // namespace pennon_debug_ui
