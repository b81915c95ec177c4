#pragma once
// Text fields' numbers as scripts give them: the horizontal scroll. The
// vertical scroll is the field's own (core/text), the same for both machines.
#include <cstdint>

namespace pennon_rules {

// The horizontal scroll in pixels from the script's whole number, at most
// `limit` (maxhscroll). The machines part on negative values:
// AVM2 (scrollH) takes the magnitude, AVM1 (hscroll) gives 0.
double hscroll_from_script(std::int32_t value, std::int32_t limit) noexcept;
double avm1_hscroll_from_script(std::int32_t value, std::int32_t limit) noexcept;

}  // namespace pennon_rules
