#pragma once
// Names of properties: the case-folding hash every map uses, the process-wide
// property ids, and the note that some map has held a "__resolve" name.
#include <cstdint>

#include "wstr/common.hpp"

namespace pennon_core::avm1 {

using pennon_wstr::WStr;

// FNV-1a over the code units folded to Flash lower case: equal for all forms
// of a name that differ only in case, in either width.
uint64_t name_hash(WStr name) noexcept;

// Whether a name is "__resolve" in any case.
bool is_resolve_name(WStr name) noexcept;
// Sets the resolve flag when it is.
void note_resolve(WStr name) noexcept;
// Whether any map has ever held a "__resolve" key; never cleared.
bool resolve_named() noexcept;

// The next property id (the first is 1); shared by every player.
uint32_t next_property_id() noexcept;

// Exact (unit by unit, across widths) or Flash case-folded equality.
bool name_eq(WStr a, WStr b, bool case_sensitive) noexcept;

// SWF 7 and above compare names exactly; older movies ignore case.
inline bool case_sensitive_for(uint8_t swf_version) noexcept { return swf_version >= 7; }

}  // namespace pennon_core::avm1
