#pragma once
// The fixed ceiling a machine's RAM gives: the ceiling the host falls back on
// where the system can't say what it can still give, and the one admission
// weighs a single request against while no ceiling is set.
#include <cstdint>
#include <optional>

namespace pennon_memory::memory_ceiling {

// The ceiling a single request is weighed against while no ceiling is set (0):
// the fixed ceiling of this machine's RAM, worked out on first use. No request
// larger than it is admitted, so none is ever larger than the machine.
std::uint64_t default_limit();

// The ceiling set, or default_limit() while none is: what a question of
// "over the ceiling?" weighs against.
std::uint64_t ceiling_or_default();

}  // namespace pennon_memory::memory_ceiling

namespace pennon_memory::memory_ceiling::device_ram {

// The RAM the memory rules size themselves by, from the system's figure (none
// when it couldn't be read) and the test figure (none when unset): the smaller
// of the two, a read figure of 0 taken as 3 GiB first.
struct RamFigure {
    bool known = false;    // some figure was had
    std::uint64_t r0 = 0;  // the figure, 4 GiB when unknown
    std::uint64_t r = 0;   // r0, or 3 GiB when r0 is under 512 MiB
};
RamFigure ram_figure(std::optional<std::uint64_t> ram, std::optional<std::uint64_t> test_ram);

// The fixed ceiling of a machine of `r` bytes (RamFigure::r): half the RAM less
// 600 MiB and at least 768 MiB, unless that passes 39 % of the RAM (at least
// 2472 MiB), which is then the ceiling (`capped`).
struct FixedCeiling {
    std::uint64_t bytes = 0;
    bool capped = false;
};
FixedCeiling fixed_ceiling(std::uint64_t r);

}  // namespace pennon_memory::memory_ceiling::device_ram
