/*
 * Filters a display tree by instance name. matches_search tests an object's own name, then
 * recurses through its render list and stops at the first hit, so a parent stays listed for a
 * match deep below it. search_query folds the typed text beforehand, since the walk lowercases the
 * names but not the query.
 */
#include "core/debug_ui/matches_search.hpp"

#include "core/display/child_container.hpp"
#include "core/display/kinds.hpp"
#include "wstr/ops.hpp"

namespace pennon_debug_ui {

namespace {

// Units compare by value whatever the width of either string.
bool name_holds_query(pennon_wstr::WStr name, pennon_wstr::WStr query) {
    const std::uint32_t n = name.len(), q = query.len();
    if (q > n) return false;
    // With 5 units in the name and 3 in the query, the starts tried are 0, 1 and 2.
    for (std::uint32_t start = 0; start + q <= n; ++start) {
        std::uint32_t i = 0;
        while (i < q && name.at(start + i) == query.at(i)) ++i;
        if (i == q) return true;
    }
    return false;
}

}  // namespace

bool matches_search(const pennon_display::DisplayObject& object, pennon_wstr::WStr query) {
    if (query.len() == 0) return true;
    if (const auto& name = object.base().name) {
        const auto lowered = pennon_wstr::ops::str_to_ascii_lowercase(name->as_wstr());
        if (name_holds_query(lowered, query)) return true;
    }
    if (const auto* children = pennon_display::container_of(object)) {
        const auto list = children->render_list();
        for (const auto& child : *list)
            if (matches_search(child, query)) return true;
    }
    return false;
}

pennon_wstr::WString search_query(const std::string& typed) {
    auto query = pennon_wstr::WString::from_utf8(typed);
    pennon_wstr::ops::str_make_ascii_lowercase(query);
    return query;
}

}  // namespace pennon_debug_ui
