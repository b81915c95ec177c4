#pragma once
// The keys an AVM1 object window lists: ordered by code units, so upper-case
// ASCII letters come before lower-case ones and a prefix before its longer
// keys; kept by a filter that folds only ASCII letters.
#include <string_view>
#include <vector>

#include "core/common/avm_string.hpp"
#include "wstr/common.hpp"

namespace pennon_debug_ui {

// Stable, ascending by code units (8-bit units widened).
void sort_keys_by_units(std::vector<pennon_common::avm_string::AvmString>& keys);
// The key's UTF-8 text contains `search`, both with A to Z lowered; an empty
// search keeps every key.
bool key_matches_filter(pennon_wstr::WStr key, std::string_view search);
// The toolkit id of a key's row (its units hashed): rows keep their ids
// whatever the filter leaves out, and key text never becomes an id string.
int avm1_key_id(pennon_wstr::WStr key);

}  // namespace pennon_debug_ui
