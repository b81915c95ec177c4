#pragma once
// The comparison of flash.globalization.Collator: one locale ("en-US") and one rule, code-unit
// order after the single-unit lower-case mapping, lower case first on a tie.
#include "wstr/common.hpp"

namespace pennon_core::avm2::globals {

namespace collator {
// -1, 0 or 1. Only ignoreCase takes part.
int collate(bool ignore_case, pennon_wstr::WStr a, pennon_wstr::WStr b) noexcept;
}  // namespace collator

}  // namespace pennon_core::avm2::globals
