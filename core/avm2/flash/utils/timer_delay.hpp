#pragma once
// A script's timer delay as whole milliseconds: toward zero within the
// signed 32-bit range, negative and NaN as 0.
#include <cstdint>

namespace pennon_avm2_flash {

std::uint64_t script_delay_ms(double delay) noexcept;

}  // namespace pennon_avm2_flash
