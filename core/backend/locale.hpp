#pragma once
// The wall clock and time zone scripts see.
#include <chrono>
#include <cstdint>
#include <optional>

namespace pennon_core {

// How a script machine's Date turns local wall-clock times into UTC: a fixed
// offset, or the host's zone with its standard offset. For AVM2 the host zone
// only ever shifts by exactly one hour of daylight saving.
class LocalTimeZone {
public:
    static LocalTimeZone fixed(std::int32_t offset_seconds) { return LocalTimeZone(false, offset_seconds, false); }
    // The host's zone (TZ names it when set), standard offset the smaller of
    // the ones at January 1 and July 1 of the current local year.
    static LocalTimeZone host();
    // The same zone limited to one-hour daylight saving; a fixed one is unchanged.
    LocalTimeZone avm2() const { return is_host_ ? LocalTimeZone(true, offset_, true) : *this; }

    bool is_host() const { return is_host_; }
    bool one_hour_dst() const { return one_hour_dst_; }
    // The fixed offset, or the host zone's standard one.
    std::int32_t standard_offset() const { return offset_; }
    // What to subtract from a local wall-clock time (seconds since the epoch
    // read as UTC) to reach UTC.
    std::int32_t offset_at_local(std::int64_t local_seconds) const;
    // The offset in force at a UTC instant; none outside the host calendar.
    std::optional<std::int32_t> offset_at_utc(std::int64_t utc_seconds) const;
    // None when the result leaves the representable range.
    std::optional<std::int64_t> local_to_utc(std::int64_t local_seconds) const;

    bool operator==(const LocalTimeZone&) const = default;

private:
    LocalTimeZone(bool host, std::int32_t offset, bool one_hour)
        : is_host_(host), offset_(offset), one_hour_dst_(one_hour) {}
    bool is_host_;
    std::int32_t offset_;
    bool one_hour_dst_;
};

class LocaleBackend {
public:
    virtual ~LocaleBackend() = default;
    // The current instant in UTC.
    virtual std::chrono::system_clock::time_point get_current_date_time() = 0;
    // The current local offset from UTC in seconds, east positive.
    virtual std::int32_t get_timezone() = 0;
    // The zones of AVM1's and AVM2's Date.
    virtual LocalTimeZone local_time_zone() = 0;
    virtual LocalTimeZone local_time_zone_avm2() = 0;
};

class DefaultLocaleBackend final : public LocaleBackend {
public:
    std::chrono::system_clock::time_point get_current_date_time() override;
    std::int32_t get_timezone() override;
    LocalTimeZone local_time_zone() override { return LocalTimeZone::host(); }
    LocalTimeZone local_time_zone_avm2() override { return LocalTimeZone::host().avm2(); }
};

}  // namespace pennon_core
