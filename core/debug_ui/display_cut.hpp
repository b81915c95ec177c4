#pragma once
// Long values cut for display: a row shows the start of a string, not all of
// a script's megabytes each frame. Only what is drawn is cut; what the
// windows edit or save is always the value itself.
#include <cstdint>
#include <string>

#include "wstr/common.hpp"

namespace pennon_debug_ui {

// Units of a value's text a row shows; more are left out for "…".
inline constexpr std::uint32_t kDisplayCutUnits = 128;

// The text as UTF-8, its first units only and "…" after them when it is
// longer; a surrogate pair is never split.
std::string display_cut_utf8(pennon_wstr::WStr text);

}  // namespace pennon_debug_ui
