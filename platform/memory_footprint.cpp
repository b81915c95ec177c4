/*
 * Adds up the process's anonymous resident memory and its swapped-out memory. process_footprint()
 * takes the first from statm at each call and the second from a shared figure that swapped_out()
 * refreshes at intervals. When statm can't be opened, read or parsed, both come from one reading
 * of /proc/self/status instead. Sums and products too large for 64 bits stop at kMax, so an
 * overflow can't look like a small footprint.
 */
#include "platform/memory_footprint.hpp"

#include "platform/proc_field.hpp"
#include "platform/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <limits>

namespace pennon_platform {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kSwapEveryNs = 1'000'000'000;

// The next space-separated number of `text` from `at`.
std::optional<std::uint64_t> next_number(std::string_view text, std::size_t& at) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::uint64_t value = 0;
    // Reads digits only, and moves `at` past them on success; a minus sign or the end of the text
    // gives none.
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (ec != std::errc{}) return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    return value;
}

struct Statm {
    // Stays -1 when the open fails, which sends process_footprint() to the status file.
    int fd = -1;
    std::uint64_t page_size = 4096;
};

// Opened once for the process and never closed: readers on any thread pread it.
const Statm& statm() {
    // The language runs this once even when several threads arrive together. A failed open is kept
    // too and not tried again.
    static const Statm s = [] {
        Statm out;
        out.fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        const long page = ::sysconf(_SC_PAGESIZE);
        if (page > 0) out.page_size = static_cast<std::uint64_t>(page);
        return out;
    }();
    return s;
}

std::optional<std::uint64_t> statm_anon() {
    const Statm& s = statm();
    if (s.fd < 0) return std::nullopt;
    char buffer[256];
    ssize_t n;
    do {
        // Reading at offset 0 gets fresh figures each time and leaves the descriptor's shared
        // position alone, so threads don't disturb one another.
        n = ::pread(s.fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return std::nullopt;
    return parse_statm_anon(std::string_view(buffer, static_cast<std::size_t>(n)), s.page_size);
}

// The minimum marks "never read".
constinit std::atomic<std::int64_t> SWAP_READ_NS{std::numeric_limits<std::int64_t>::min()};
constinit std::atomic<std::uint64_t> SWAP{0};

std::uint64_t swapped_out() {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::int64_t last = SWAP_READ_NS.load(std::memory_order_relaxed);
    // The mark is tested first because subtracting it from a clock value of 0 or more would
    // overflow.
    const bool stale = last == std::numeric_limits<std::int64_t>::min() || now - last >= kSwapEveryNs || now < last;
    // One reader refreshes; the others take the figure as it stands.
    if (stale && SWAP_READ_NS.compare_exchange_strong(last, now, std::memory_order_relaxed)) {
        const auto status = read_small_file("/proc/self/status");
        // Kernels without swap accounting leave VmSwap out: count it as 0.
        SWAP.store(status ? proc_field_bytes(*status, "VmSwap").value_or(0) : 0, std::memory_order_relaxed);
    }
    return SWAP.load(std::memory_order_relaxed);
}

std::optional<std::uint64_t> status_footprint() {
    auto text = read_small_file("/proc/self/status");
    if (!text) return std::nullopt;
    return parse_status_footprint(*text);
}

}  // namespace

std::optional<std::uint64_t> parse_status_footprint(std::string_view status) {
    auto anon = proc_field_bytes(status, "RssAnon");
    if (!anon) return std::nullopt;
    // Kernels without swap accounting leave VmSwap out: count it as 0.
    auto swap = proc_field_bytes(status, "VmSwap").value_or(0);
    if (swap > kMax - *anon) return kMax;
    return *anon + swap;
}

std::optional<std::uint64_t> parse_statm_anon(std::string_view statm, std::uint64_t page_size) {
    // size resident shared text lib data dt, in pages.
    std::size_t at = 0;
    const auto size = next_number(statm, at);
    const auto resident = next_number(statm, at);
    const auto shared = next_number(statm, at);
    // With more shared than resident pages the unsigned difference would wrap, so the line is
    // refused.
    if (!size || !resident || !shared || *shared > *resident) return std::nullopt;
    // A line starting "2500 800 300" gives 500 pages, 2048000 bytes at 4096 each.
    const std::uint64_t pages = *resident - *shared;
    // A page size of 0 skips the division and gives 0 bytes.
    if (page_size != 0 && pages > kMax / page_size) return kMax;
    return pages * page_size;
}

std::optional<std::uint64_t> process_footprint() {
    const auto anon = statm_anon();
    // The status text costs more to read, so it is only the fallback.
    if (!anon) return status_footprint();
    const std::uint64_t swap = swapped_out();
    return *anon > kMax - swap ? kMax : *anon + swap;
}

}  // namespace pennon_platform
