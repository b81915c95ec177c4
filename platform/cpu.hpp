#pragma once
// CPU counts: logical processors, physical cores, and the processors this
// process may run on.
#include <optional>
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

// The usable CPUs further cut by a cgroup CPU quota (a container's share), taken
// up to whole CPUs. At least 1.
unsigned available_cpu_count();

// Whole CPUs a quota of `quota` per `period` microseconds allows, taken up; none
// for no quota (a negative quota, or a period of 0).
std::optional<unsigned> cpus_of_quota(long long quota, long long period);

// The quota of a cgroup v2 "cpu.max" text ("max 100000" or "150000 100000").
std::optional<unsigned> cpus_of_cpu_max(std::string_view text);

// Distinct (physical id, core id) pairs in a /proc/cpuinfo text; 0 when the
// text doesn't give them.
unsigned count_physical_cores(std::string_view cpuinfo);

}  // namespace pennon_platform
