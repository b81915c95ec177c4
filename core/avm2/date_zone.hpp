#pragma once
// What Date asks of the host: the current instant and the local zone's
// offsets. The host's zone is read afresh on every call (TZ names it when
// set); only a daylight shift of exactly one hour is honoured, any other
// offset falls back to the standard one. Tests put in a fixed zone.
#include <cstdint>

#include "core/avm2/date_object.hpp"

namespace pennon_core::avm2 {

class DateZoneRules {
public:
    virtual ~DateZoneRules() = default;
    virtual DateTime now() = 0;
    // The offset (seconds east) of local time at a UTC instant.
    virtual int32_t offset_at_utc(int64_t utc_seconds) = 0;
    // What to subtract from a local wall-clock time (seconds since the epoch
    // read as UTC) to reach UTC.
    virtual int32_t offset_at_local(int64_t local_seconds) = 0;
};

// The host's clock and zone.
DateZoneRules& host_date_zone();

// A fixed offset with a settable clock.
class FixedDateZone final : public DateZoneRules {
public:
    explicit FixedDateZone(int32_t offset_seconds, DateTime now = {}) : offset_(offset_seconds), now_(now) {}
    DateTime now() override { return now_; }
    int32_t offset_at_utc(int64_t) override { return offset_; }
    int32_t offset_at_local(int64_t) override { return offset_; }

private:
    int32_t offset_;
    DateTime now_;
};

}  // namespace pennon_core::avm2
