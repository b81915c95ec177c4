#pragma once
// The footprint as the tick reads it: the anonymous resident pages from
// /proc/self/statm (resident less file-backed and shared pages) through a
// descriptor kept open, plus the swapped-out part from /proc/self/status read
// again at most once a second. The status file costs about ten times more to
// make, and swap moves slowly.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "desktop/window/kept_proc_file.hpp"
#include "platform/clock.hpp"
#include "platform/memory_footprint.hpp"

namespace pennon_window {

using pennon_platform::parse_statm_anon;

class FootprintReader {
public:
    // The footprint; none when the system won't say. Falls back to the status
    // file alone when statm can't be read.
    std::optional<std::uint64_t> read(pennon_platform::Instant now);

    static constexpr std::chrono::seconds kSwapEvery{1};

private:
    KeptProcFile statm_{"/proc/self/statm"};
    KeptProcFile status_{"/proc/self/status"};
    std::uint64_t page_size_ = 0;
    std::optional<pennon_platform::Instant> swap_read_at_;
    std::uint64_t swap_ = 0;
};

}  // namespace pennon_window
