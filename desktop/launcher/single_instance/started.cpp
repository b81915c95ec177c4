#include "desktop/launcher/single_instance/started.hpp"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace pennon_launcher::single_instance {

namespace {

std::optional<std::string> read_proc_text(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<std::uint64_t> started_number(std::string_view text) {
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return v;
}

// The boot time in seconds since the epoch ("btime" of /proc/stat).
std::optional<std::uint64_t> boot_seconds() {
    auto stat = read_proc_text("/proc/stat");
    if (!stat) return std::nullopt;
    auto at = stat->find("\nbtime ");
    if (at == std::string::npos) return std::nullopt;
    return started_number(std::string_view(*stat).substr(at + 7));
}

}  // namespace

std::optional<Started> started(std::int32_t pid) {
    if (pid <= 0) return std::nullopt;
    std::string base = "/proc/" + std::to_string(pid);
    auto stat = read_proc_text(base + "/stat");
    auto status = read_proc_text(base + "/status");
    auto boot = boot_seconds();
    if (!stat || !status || !boot) return std::nullopt;
    // The name in parentheses may hold spaces: fields count from after it.
    auto close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat->substr(close + 1));
    std::string field;
    // Field 22 (start time in clock ticks) is the 20th after the name.
    for (int i = 0; i < 20 && fields >> field; ++i) {}
    auto ticks = started_number(field);
    long hz = ::sysconf(_SC_CLK_TCK);
    if (!ticks || hz <= 0 || !fields) return std::nullopt;

    auto uid_at = status->find("\nUid:");
    if (uid_at == std::string::npos) return std::nullopt;
    std::istringstream uids(status->substr(uid_at + 5));
    std::uint64_t real = 0, effective = 0;
    if (!(uids >> real >> effective)) return std::nullopt;

    Started s;
    auto hzu = static_cast<std::uint64_t>(hz);
    s.start = *boot * 1'000'000 + *ticks / hzu * 1'000'000 + *ticks % hzu * 1'000'000 / hzu;
    s.uid = static_cast<std::uint32_t>(effective);
    auto now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (now > 0 && static_cast<std::uint64_t>(now) > s.start)
        s.age = std::chrono::microseconds(static_cast<std::uint64_t>(now) - s.start);
    return s;
}

}  // namespace pennon_launcher::single_instance
