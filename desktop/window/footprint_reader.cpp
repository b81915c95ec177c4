#include "desktop/window/footprint_reader.hpp"

#include <unistd.h>

#include <charconv>
#include <limits>

#include "platform/memory_footprint.hpp"
#include "platform/proc_field.hpp"

namespace pennon_window {

namespace {

// The next whitespace-separated number of `text` from `at`.
std::optional<std::uint64_t> next_number(std::string_view text, std::size_t& at) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (ec != std::errc{}) return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    return value;
}

}  // namespace

std::optional<std::uint64_t> parse_statm_anon(std::string_view statm, std::uint64_t page_size) {
    // size resident shared text lib data dt, in pages.
    std::size_t at = 0;
    const auto size = next_number(statm, at);
    const auto resident = next_number(statm, at);
    const auto shared = next_number(statm, at);
    if (!size || !resident || !shared || *shared > *resident) return std::nullopt;
    const std::uint64_t pages = *resident - *shared;
    if (page_size != 0 && pages > std::numeric_limits<std::uint64_t>::max() / page_size)
        return std::numeric_limits<std::uint64_t>::max();
    return pages * page_size;
}

std::optional<std::uint64_t> FootprintReader::read(pennon_platform::Instant now) {
    if (page_size_ == 0) {
        const long page = ::sysconf(_SC_PAGESIZE);
        page_size_ = page > 0 ? static_cast<std::uint64_t>(page) : 4096;
    }
    const auto statm = statm_.read();
    const auto anon = statm ? parse_statm_anon(*statm, page_size_) : std::nullopt;
    if (!anon) return pennon_platform::process_footprint();
    if (!swap_read_at_ || now - *swap_read_at_ >= kSwapEvery || now < *swap_read_at_) {
        swap_read_at_ = now;
        // Kernels without swap accounting leave VmSwap out: count it as 0.
        const auto status = status_.read();
        swap_ = status ? pennon_platform::proc_field_bytes(*status, "VmSwap").value_or(0) : 0;
    }
    return *anon > std::numeric_limits<std::uint64_t>::max() - swap_ ? std::numeric_limits<std::uint64_t>::max()
                                                                     : *anon + swap_;
}

}  // namespace pennon_window
