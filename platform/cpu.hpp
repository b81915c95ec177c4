#pragma once
// CPU counts: logical processors, physical cores, and the processors this
// process may run on.
#include <string_view>

namespace pennon_platform {

// Logical processors online (hardware threads). At least 1.
unsigned logical_cpu_count();

// Physical cores (hyper-threads of one core count once). Falls back to the
// logical count when the topology is unknown. At least 1.
unsigned physical_core_count();

// Logical processors this process is allowed to run on (its CPU affinity), which
// can be fewer than are online (taskset, containers). At least 1.
unsigned usable_cpu_count();

// Distinct (physical id, core id) pairs in a /proc/cpuinfo text; 0 when the
// text doesn't give them.
unsigned count_physical_cores(std::string_view cpuinfo);

}  // namespace pennon_platform
