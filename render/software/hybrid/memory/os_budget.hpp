#pragma once
// The system's GPU memory budget as a level: "PENNON_OS_BUDGET" and
// "PENNON_OS_BUDGET_MB", and the hysteresis of the budget's level.
#include <cstdint>
#include <optional>
#include <string_view>

#include "render/software/hybrid/hybrid_switches.hpp"

namespace pennon_render_software::hybrid::os_budget_checks {

struct Checks {
    bool on = true;
    std::optional<std::uint64_t> budget;  // an override in bytes
};

// "PENNON_OS_BUDGET" exactly "0" turns the checks off; "PENNON_OS_BUDGET_MB"
// is decimal digits with an optional leading "+", in MiB.
Checks parse(std::optional<std::string_view> os_budget, std::optional<std::string_view> os_budget_mb);
// Read once on first use; logs when the checks are off.
const Checks& checks();

}  // namespace pennon_render_software::hybrid::os_budget_checks

namespace pennon_render_software::hybrid {

// The level of `in_use / budget` after `previous`: 95% is full, 85% tight,
// with Full held down to 85% and Tight down to 75%. A budget of 0 is Fine.
OsMemory budget_level(OsMemory previous, std::uint64_t in_use, std::uint64_t budget);

// The budget the checks weigh: the override where it is below the system's.
std::uint64_t budget_with_override(std::uint64_t system, std::optional<std::uint64_t> override_bytes);

std::string_view os_memory_name(OsMemory level) noexcept;

}  // namespace pennon_render_software::hybrid
