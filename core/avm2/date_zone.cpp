#include "core/avm2/date_zone.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "platform/clock.hpp"

namespace pennon_core::avm2 {

namespace {

// The last offset read, kept while TZ stays: a parse reads the same
// instant twice and local time readings re-check TZ each time.
struct LastOffset {
    int64_t utc = 0;
    std::optional<int32_t> offset;
    bool valid = false;
};
thread_local LastOffset g_last;

std::optional<int32_t> host_offset_at(int64_t utc_seconds) {
    if (g_last.valid && g_last.utc == utc_seconds) return g_last.offset;
    std::optional<int32_t> out;
    if (utc_seconds >= std::numeric_limits<std::time_t>::min() &&
        utc_seconds <= std::numeric_limits<std::time_t>::max()) {
        const auto t = static_cast<std::time_t>(utc_seconds);
        std::tm local{};
        if (localtime_r(&t, &local) != nullptr) out = static_cast<int32_t>(local.tm_gmtoff);
    }
    g_last = LastOffset{utc_seconds, out, true};
    return out;
}

// The smaller of the offsets at January 1 and July 1 of this year: daylight
// saving only adds, and the seasons differ in the two hemispheres. Kept
// until TZ or the year changes: re-reading the zone (tzset) stats the zone
// file each time.
int32_t standard_offset() {
    struct Cached {
        std::string tz;
        bool has_tz = false;
        std::time_t year_start = 0, year_end = 0;
        int32_t offset = 0;
        bool valid = false;
    };
    thread_local Cached cached;
    const char* tz = std::getenv("TZ");
    const bool tz_changed = (tz != nullptr) != cached.has_tz || (tz && cached.tz != tz);
    if (tz_changed) {
        tzset();
        cached.has_tz = tz != nullptr;
        cached.tz = tz ? tz : "";
        cached.valid = false;
        g_last.valid = false;
    }
    const std::time_t now = std::time(nullptr);
    if (cached.valid && now >= cached.year_start && now < cached.year_end) return cached.offset;
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    std::tm jan{};
    jan.tm_year = local.tm_year;
    jan.tm_mday = 1;
    std::tm jul = jan;
    jul.tm_mon = 6;
    std::tm next = jan;
    next.tm_year += 1;
    const auto a = host_offset_at(timegm(&jan)), b = host_offset_at(timegm(&jul));
    cached.offset = !a || !b ? static_cast<int32_t>(local.tm_gmtoff) : std::min(*a, *b);
    // The year in local time, widened by a day on each side of UTC's.
    cached.year_start = timegm(&jan) + 86400;
    cached.year_end = timegm(&next) - 86400;
    cached.valid = true;
    return cached.offset;
}

int32_t one_hour_rule(std::optional<int32_t> found, int32_t standard) {
    return found && *found - standard == 3600 ? *found : standard;
}

class HostDateZone final : public DateZoneRules {
public:
    DateTime now() override {
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(pennon_platform::wall_now().time_since_epoch())
                .count();
        const int64_t per_day = int64_t{86'400} * 1'000'000'000;
        int64_t days = ns / per_day, rest = ns % per_day;
        if (rest < 0) rest += per_day, --days;
        return DateTime{days, static_cast<uint32_t>(rest / 1'000'000'000), static_cast<uint32_t>(rest % 1'000'000'000)};
    }
    int32_t offset_at_utc(int64_t utc_seconds) override {
        const int32_t s = standard_offset();
        return one_hour_rule(host_offset_at(utc_seconds), s);
    }
    int32_t offset_at_local(int64_t local) override {
        const int32_t s = standard_offset();
        // Read with the standard offset, then once more with what that gave:
        // the skipped hour and the repeated one both resolve to standard time.
        const int32_t o1 = one_hour_rule(host_offset_at(local - s), s);
        return one_hour_rule(host_offset_at(local - o1), s);
    }
};

}  // namespace

DateZoneRules& host_date_zone() {
    static HostDateZone zone;
    return zone;
}

}  // namespace pennon_core::avm2
