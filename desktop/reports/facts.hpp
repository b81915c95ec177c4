#pragma once
// The machine's facts that every report carries, and a new report made of them.
#include "desktop/reports/report.hpp"

#include <atomic>
#include <chrono>

namespace pennon_reports {

namespace cpu {
struct Facts {
    std::string name;
    std::string features;
    std::optional<std::uint32_t> cores;
};
Facts describe();
// The brand text of the 48 brand bytes: invalid UTF-8 replaced, NULs and white
// space trimmed at both ends.
std::string brand_name(std::string_view bytes);
// The ten features in their fixed order, absent ones with a leading "-".
std::string feature_text(const bool present[10]);
}  // namespace cpu

// Memory the system could give now, in MiB.
std::optional<std::uint64_t> free_memory_mb();
// Installed memory, in MiB.
std::optional<std::uint64_t> total_memory_mb();

// The highest physical footprint of the process seen so far, in MiB.
extern std::atomic<std::uint64_t> PEAK_MEMORY;

Report new_report(std::string game, std::string version, std::string commit, std::chrono::system_clock::time_point now);

}  // namespace pennon_reports
