#pragma once
// The Children tab's name filter: an object is listed when its instance name
// (ASCII-lowercased) holds the query, or when something below it does.
#include "core/display/display_object.hpp"
#include "wstr/common.hpp"

namespace pennon_debug_ui {

// `query` is already ASCII-lowercased; an empty one matches everything.
bool matches_search(const pennon_display::DisplayObject& object, pennon_wstr::WStr query);
// The typed text as a player string, lowercased for A to Z only.
pennon_wstr::WString search_query(const std::string& typed);

}  // namespace pennon_debug_ui
