/*
 * Adds anonymous resident memory, read on each call, to a swap figure cached between calls, so one
 * result can mix a fresh part with an older one.
 */
#include "desktop/window/footprint_reader.hpp"

#include <unistd.h>

#include <limits>

#include "platform/memory_footprint.hpp"
#include "platform/proc_field.hpp"

namespace pennon_window {

std::optional<std::uint64_t> FootprintReader::read(pennon_platform::Instant now) {
    if (page_size_ == 0) {
        const long page = ::sysconf(_SC_PAGESIZE);
        // Asked once, then kept; 4096 stands in if the system gives no page size.
        page_size_ = page > 0 ? static_cast<std::uint64_t>(page) : 4096;
    }
    const auto statm = statm_.read();
    const auto anon = statm ? parse_statm_anon(*statm, page_size_) : std::nullopt;
    if (!anon) return pennon_platform::process_footprint();
    // A clock that went backwards also forces a new read; otherwise the old figure would stay
    // until time caught up.
    if (!swap_read_at_ || now - *swap_read_at_ >= kSwapEvery || now < *swap_read_at_) {
        swap_read_at_ = now;
        // Kernels without swap accounting leave VmSwap out: count it as 0.
        const auto status = status_.read();
        swap_ = status ? pennon_platform::proc_field_bytes(*status, "VmSwap").value_or(0) : 0;
    }
    // Tested by subtraction, as the sum itself could wrap; too large a total becomes the maximum.
    return *anon > std::numeric_limits<std::uint64_t>::max() - swap_ ? std::numeric_limits<std::uint64_t>::max()
                                                                     : *anon + swap_;
}

}  // namespace pennon_window
