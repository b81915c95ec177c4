#include "platform/cpu.hpp"

#include "platform/read_file.hpp"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <set>
#include <utility>

namespace pennon_platform {

unsigned logical_cpu_count() {
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
}

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Value of a "key<tabs>: value" line, or none when the line is about another key.
std::optional<long> field(std::string_view line, std::string_view key) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || trim(line.substr(0, colon)) != key) return std::nullopt;
    std::string_view v = trim(line.substr(colon + 1));
    long value = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (ec != std::errc() || ptr != v.data() + v.size()) return std::nullopt;
    return value;
}

}  // namespace

unsigned count_physical_cores(std::string_view cpuinfo) {
    std::set<std::pair<long, long>> cores;
    long package = -1;
    long core = -1;
    auto finish = [&] {
        if (core >= 0) cores.emplace(package, core);
        package = -1;
        core = -1;
    };
    std::size_t pos = 0;
    while (pos <= cpuinfo.size()) {
        std::size_t end = cpuinfo.find('\n', pos);
        if (end == std::string_view::npos) end = cpuinfo.size();
        std::string_view line = cpuinfo.substr(pos, end - pos);
        pos = end + 1;
        // A blank line ends one processor's block.
        if (trim(line).empty()) {
            finish();
            continue;
        }
        if (auto v = field(line, "physical id")) package = *v;
        else if (auto c = field(line, "core id")) core = *c;
    }
    finish();
    return static_cast<unsigned>(cores.size());
}

unsigned physical_core_count() {
    static const unsigned count = [] {
        unsigned n = 0;
        if (auto text = read_small_file("/proc/cpuinfo", 16u << 20)) n = count_physical_cores(*text);
        unsigned logical = logical_cpu_count();
        return n == 0 || n > logical ? logical : n;
    }();
    return count;
}

unsigned usable_cpu_count() {
    // Grow the set until the kernel's mask fits (machines with more than 1024 CPUs).
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) break;
        std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        if (::sched_getaffinity(0, size, set) == 0) {
            int n = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            return n > 0 ? static_cast<unsigned>(n) : 1u;
        }
        CPU_FREE(set);
        if (errno != EINVAL) break;
    }
    return logical_cpu_count();
}

}  // namespace pennon_platform
