/*
 * Counts CPUs from sysconf (those online), /proc/cpuinfo (physical cores), the affinity mask and
 * the cgroup quota files. The parsers work on text alone; the functions around them fetch it with
 * read_small_file. available_cpu_count() joins the parts: the affinity count, cut by the v2 quota,
 * or by the v1 quota where v2 gives none. A source that can't be read or parsed yields none or 0
 * and the next fallback takes over, which keeps the counts for the running machine at 1 or more.
 */
#include "platform/cpu.hpp"

#include "platform/proc_field.hpp"
#include "platform/read_file.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace pennon_platform {

unsigned logical_cpu_count() {
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
}

namespace {

// Value of a "key<tabs>: value" line, or none when the line is about another key.
std::optional<long> field(std::string_view line, std::string_view key) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || trim_field(line.substr(0, colon)) != key) return std::nullopt;
    std::string_view v = trim_field(line.substr(colon + 1));
    long value = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // The number must fill the whole value: "4 x" gives none, not 4.
    if (ec != std::errc() || ptr != v.data() + v.size()) return std::nullopt;
    return value;
}

}  // namespace

unsigned count_physical_cores(std::string_view cpuinfo) {
    // Pairs, because core ids repeat between packages: (0, 0) and (1, 0) are two cores, while two
    // hyper-threads that both say (0, 3) leave one entry.
    std::set<std::pair<long, long>> cores;
    long package = -1;
    long core = -1;
    auto finish = [&] {
        // A block without a core id adds nothing. One without a physical id keeps package -1, so
        // its cores still count, as if all in one package.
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
        if (trim_field(line).empty()) {
            finish();
            continue;
        }
        if (auto v = field(line, "physical id")) package = *v;
        else if (auto c = field(line, "core id")) core = *c;
    }
    // The last block may end with the text instead of a blank line. After a blank line this adds
    // nothing, since core is -1 again.
    finish();
    return static_cast<unsigned>(cores.size());
}

unsigned physical_core_count() {
    // Worked out at the first call and kept for the life of the process; CPUs going on or off line
    // later don't change it.
    static const unsigned count = [] {
        unsigned n = 0;
        if (auto text = read_small_file("/proc/cpuinfo", 16u << 20)) n = count_physical_cores(*text);
        unsigned logical = logical_cpu_count();
        // More cores than online processors can't be right for this count, so that case falls back
        // like an unknown topology.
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
        // The call fails with EINVAL while the set is smaller than the kernel's mask; the sizes
        // tried are 1024, 2048 and so on up to 65536.
        if (::sched_getaffinity(0, size, set) == 0) {
            int n = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            return n > 0 ? static_cast<unsigned>(n) : 1u;
        }
        CPU_FREE(set);
        if (errno != EINVAL) break;
    }
    // Reached when a set can't be allocated, the call fails for a reason other than size, or the
    // largest set is still too small.
    return logical_cpu_count();
}

std::optional<unsigned> cpus_of_quota(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return std::nullopt;
    // Rounds up by the remainder, as adding period - 1 first could overflow: 150000 per 100000 is
    // 1 + 1 = 2, 200000 per 100000 stays 2.
    const long long whole = quota / period + (quota % period != 0 ? 1 : 0);
    // The upper bound keeps a huge quota within what unsigned can hold.
    return static_cast<unsigned>(std::clamp<long long>(whole, 1, 1 << 20));
}

namespace {

// The whole text must be a number. A minus sign is accepted, so a quota of -1 parses here and
// cpus_of_quota() turns it into none.
std::optional<long long> number(std::string_view s) {
    long long v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<long long> number_in_file(const std::string& path) {
    auto text = read_small_file(path, 4096);
    if (!text) return std::nullopt;
    std::string_view s = *text;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    return number(s);
}

// The smallest quota on the way from this process's cgroup up to the root; a
// limit anywhere above applies too.
std::optional<unsigned> cgroup_v2_cpus() {
    auto self = read_small_file("/proc/self/cgroup", 64 << 10);
    if (!self) return std::nullopt;
    std::string_view text = *self;
    std::string path;
    bool found = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // The v2 hierarchy's line has the form "0::/path"; lines with other numbers belong to v1
        // hierarchies.
        if (line.starts_with("0::")) {
            path = std::string(line.substr(3));
            found = true;
        }
    }
    // A path with ".." points outside the cgroup root this process sees, so it can't be followed
    // below /sys/fs/cgroup.
    if (!found || path.find("..") != std::string::npos) return std::nullopt;
    std::optional<unsigned> least;
    for (;;) {
        if (auto text = read_small_file("/sys/fs/cgroup" + path + "/cpu.max", 4096)) {
            // A level without a limit, or without the file, leaves the smallest so far as it is.
            if (auto n = cpus_of_cpu_max(*text)) least = least ? std::min(*least, *n) : *n;
        }
        if (path.empty() || path == "/") break;
        std::size_t slash = path.rfind('/');
        // "/a/b" is read as "/a/b", "/a" and then "", the root, after which the loop ends.
        path.resize(slash == std::string::npos ? 0 : slash);
    }
    return least;
}

std::optional<unsigned> cgroup_v1_cpus() {
    for (const char* dir : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
        auto quota = number_in_file(std::string(dir) + "/cpu.cfs_quota_us");
        auto period = number_in_file(std::string(dir) + "/cpu.cfs_period_us");
        // The first folder where both files parse decides, even when its quota means no limit.
        if (quota && period) return cpus_of_quota(*quota, *period);
    }
    return std::nullopt;
}

}  // namespace

// "150000 100000" gives 2; "max 100000", a single word or a malformed number gives none.
std::optional<unsigned> cpus_of_cpu_max(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view quota = text.substr(0, space);
    if (quota == "max") return std::nullopt;
    auto q = number(quota);
    auto p = number(text.substr(space + 1));
    if (!q || !p) return std::nullopt;
    return cpus_of_quota(*q, *p);
}

unsigned available_cpu_count() {
    unsigned n = usable_cpu_count();
    std::optional<unsigned> quota = cgroup_v2_cpus();
    // Also asked when v2 was read but sets no limit.
    if (!quota) quota = cgroup_v1_cpus();
    // The quota can only lower the count: 8 usable CPUs with a quota of 2 give 2, 1 usable CPU
    // with a quota of 4 stays 1.
    if (quota) n = std::min(n, *quota);
    return std::max(n, 1u);
}

}  // namespace pennon_platform
