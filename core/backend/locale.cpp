/*
 * Answers time-zone questions from the system's zone rules, with offsets in seconds east of UTC.
 * host() picks a base offset from two dates of the current year; offset_at_local starts from it to
 * reach a UTC instant, and local_to_utc subtracts the result.
 */
#include "core/backend/locale.hpp"

#include <ctime>
#include <limits>

#include "platform/clock.hpp"

namespace pennon_core {
namespace {

// The host zone's offset at a UTC instant; none outside the calendar's range.
std::optional<std::int32_t> host_offset_at(std::int64_t utc_seconds) {
    // time_t may be narrower than 64 bits, and the cast would then change the instant.
    if (utc_seconds < std::numeric_limits<std::time_t>::min() || utc_seconds > std::numeric_limits<std::time_t>::max())
        return std::nullopt;
    std::time_t t = static_cast<std::time_t>(utc_seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return std::nullopt;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

std::optional<std::int64_t> checked_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out;
    if (__builtin_sub_overflow(a, b, &out)) return std::nullopt;
    return out;
}

// Takes `offset` as a guess: local minus offset gives a UTC instant, whose actual offset is
// returned; `fallback` covers overflow and failed lookups.
std::int32_t offset_after(std::int64_t local, std::int32_t offset, std::int32_t fallback) {
    auto utc = checked_sub(local, offset);
    if (!utc) return fallback;
    return host_offset_at(*utc).value_or(fallback);
}

}  // namespace

LocalTimeZone LocalTimeZone::host() {
    // localtime_r need not read the TZ setting itself.
    tzset();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return LocalTimeZone(true, 0, false);
    const auto current = static_cast<std::int32_t>(local.tm_gmtoff);
    // Midnight of January 1 and July 1 as UTC instants: the seasons differ in
    // both hemispheres, and daylight saving only adds.
    std::tm jan{};
    jan.tm_year = local.tm_year;
    jan.tm_mday = 1;
    std::tm jul = jan;
    jul.tm_mon = 6;
    std::time_t jan_t = timegm(&jan), jul_t = timegm(&jul);
    auto a = host_offset_at(jan_t), b = host_offset_at(jul_t);
    // timegm reports failure as -1.
    if (jan_t == -1 || jul_t == -1 || !a || !b) return LocalTimeZone(true, current, false);
    return LocalTimeZone(true, std::min(*a, *b), false);
}

std::int32_t LocalTimeZone::offset_at_local(std::int64_t local) const {
    if (!is_host_) return offset_;
    const std::int32_t s = offset_;
    if (!one_hour_dst_) return offset_after(local, s, s);
    // Two passes, each accepting only s or s + 3600. With s = -18000 and clocks jumping from 02:00
    // to 03:00, local 02:30 first maps to 07:30 UTC, giving -14400; with that it maps to 06:30
    // UTC, before the jump, so s is returned.
    std::int32_t o1 = offset_after(local, s, s);
    if (o1 - s != 3600) o1 = s;
    std::int32_t o2 = offset_after(local, o1, s);
    return o2 - s == 3600 ? o2 : s;
}

std::optional<std::int32_t> LocalTimeZone::offset_at_utc(std::int64_t utc) const {
    if (!is_host_) return offset_;
    return host_offset_at(utc);
}

std::optional<std::int64_t> LocalTimeZone::local_to_utc(std::int64_t local) const {
    return checked_sub(local, offset_at_local(local));
}

std::chrono::system_clock::time_point DefaultLocaleBackend::get_current_date_time() {
    return pennon_platform::wall_now();
}

std::int32_t DefaultLocaleBackend::get_timezone() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace pennon_core
