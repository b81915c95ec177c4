/*
 * Reads two environment settings once per process and turns a ratio of use to budget into one of
 * three levels. The level depends on the previous one, so the caller has to store each result and
 * pass it back in. The override can only lower the system's budget.
 */
#include "render/software/hybrid/memory/os_budget.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "memory/saturating.hpp"

namespace pennon_render_software::hybrid::os_budget_checks {

Checks parse(std::optional<std::string_view> os_budget, std::optional<std::string_view> os_budget_mb) {
    Checks c;
    // Unset, empty or "00" leaves the checks on.
    c.on = !(os_budget && *os_budget == "0");
    if (os_budget_mb) {
        std::string_view v = *os_budget_mb;
        if (!v.empty() && v.front() == '+') v.remove_prefix(1);
        // One character that isn't a digit drops the whole override: "512MB" and "-5" both leave
        // `budget` empty.
        const bool digits =
            !v.empty() && std::all_of(v.begin(), v.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        if (digits) {
            std::uint64_t mb = 0;
            for (char ch : v) {
                // Saturating steps keep a very long number at the maximum instead of wrapping to a
                // small budget. "+512" ends as 512 * 1'048'576 = 536'870'912 bytes.
                mb = pennon_memory::saturating::add(pennon_memory::saturating::mul(mb, 10),
                                                    static_cast<std::uint64_t>(ch - '0'));
            }
            c.budget = pennon_memory::saturating::mul(mb, 1'048'576);
        }
    }
    return c;
}

const Checks& checks() {
    // A function-local static is initialised once even with several threads calling, so later
    // changes to the environment have no effect.
    static const Checks once = [] {
        Checks c = parse(env_text("PENNON_OS_BUDGET"), env_text("PENNON_OS_BUDGET_MB"));
        if (!c.on) {
            PENNON_INFO("pennon_render_software::hybrid",
                        "GPU memory: the system's budget isn't weighed (PENNON_OS_BUDGET=0)");
        }
        return c;
    }();
    return once;
}

}  // namespace pennon_render_software::hybrid::os_budget_checks

namespace pennon_render_software::hybrid {

OsMemory budget_level(OsMemory previous, std::uint64_t in_use, std::uint64_t budget) {
    if (budget == 0) return OsMemory::Fine;
    const double ratio = static_cast<double>(in_use) / static_cast<double>(budget);
    if (ratio >= 0.95) return OsMemory::Full;
    // Leaving Full takes a lower ratio than entering it, so use hovering near a limit doesn't flip
    // the level each time. From Full, 0.88 stays Full, 0.80 gives Tight and 0.74 gives Fine; from
    // Fine, 0.80 stays Fine.
    if (previous == OsMemory::Full) {
        if (ratio >= 0.85) return OsMemory::Full;
        return ratio >= 0.75 ? OsMemory::Tight : OsMemory::Fine;
    }
    if (ratio >= 0.85) return OsMemory::Tight;
    if (previous == OsMemory::Tight && ratio >= 0.75) return OsMemory::Tight;
    return OsMemory::Fine;
}

// A system budget of 0 stays 0 whatever the override, and `budget_level` reads that as Fine.
std::uint64_t budget_with_override(std::uint64_t system, std::optional<std::uint64_t> override_bytes) {
    return override_bytes && *override_bytes < system ? *override_bytes : system;
}

std::string_view os_memory_name(OsMemory level) noexcept {
    switch (level) {
        case OsMemory::Fine: return "Fine";
        case OsMemory::Tight: return "Tight";
        case OsMemory::Full: return "Full";
    }
    return "Fine";
}

}  // namespace pennon_render_software::hybrid
