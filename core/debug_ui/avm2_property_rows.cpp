#include "core/debug_ui/avm2_property_rows.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "wstr/format.hpp"
#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

namespace a2 = pennon_core::avm2;

std::vector<PropertyRow> collect_property_rows(pennon_gc::Mutation& mc, a2::VTable vtable) {
    const auto& traits = a2::ordered_traits(mc, vtable->shape);
    std::vector<PropertyRow> rows;
    for (const auto& [name, bucket] : traits.map) {
        const auto utf8 = pennon_wstr::WStrToUtf8(name.as_wstr()).to_utf8_lossy();
        for (const auto& [ns, property] : bucket) rows.push_back({std::string(utf8.view()), ns, property});
    }
    sort_property_rows(rows);
    return rows;
}

void sort_property_rows(std::vector<PropertyRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PropertyRow& a, const PropertyRow& b) { return a.name < b.name; });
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
