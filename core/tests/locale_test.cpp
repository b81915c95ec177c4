/*
 * Checks time zone offsets by switching the process's TZ variable and asking for the host zone
 * again. A scoped guard sets the zone and must exist before LocalTimeZone::host() is called.
 * Wall-clock times are built as if they were UTC, then turned into offsets for AVM1, which sees
 * the real daylight saving shift, and for AVM2, which sees whole-hour shifts. TZ belongs to the
 * whole process, so the guard restores it after each case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/backend/locale.hpp"

namespace pennon_core::locale_test {
namespace {

// Runs with TZ naming a zone, then puts the old value back.
class InZone {
public:
    explicit InZone(const char* zone) {
        // The value is copied because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        // The C library caches the zone, so it has to be told to read TZ again.
        tzset();
    }
    ~InZone() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Empty means TZ was not set, which is kept apart from TZ set to an empty string.
    std::optional<std::string> old_;
};

// A wall-clock time read as UTC seconds.
std::int64_t local(int year, int month, int day, int hour) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    // timegm ignores TZ, so the tables below give the same numbers whichever zone is active: noon
    // on 15 January 2024 is 1705320000.
    return timegm(&t);
}

TEST(LocalTimeZone, StandardOffsetsInBothHemispheres) {
    struct Case {
        const char* zone;
        std::int32_t standard;
    };
    const Case cases[] = {{"Europe/Berlin", 3600},
                          {"Australia/Sydney", 36000},
                          {"Australia/Lord_Howe", 37800},
                          {"UTC", 0},
                          {"America/New_York", -18000}};
    for (const Case& c : cases) {
        InZone zone(c.zone);
        auto tz = LocalTimeZone::host();
        EXPECT_TRUE(tz.is_host());
        EXPECT_FALSE(tz.one_hour_dst());
        // The standard offset leaves daylight saving out, so the result doesn't depend on the
        // season in which the test runs.
        EXPECT_EQ(tz.standard_offset(), c.standard) << c.zone;
        EXPECT_TRUE(DefaultLocaleBackend().local_time_zone_avm2().one_hour_dst());
    }
}

TEST(LocalTimeZone, Avm2OnlyShiftsByAWholeHour) {
    struct Case {
        const char* zone;
        std::int64_t when;
        std::int32_t avm1, avm2;
    };
    const Case cases[] = {
        // Sydney's summer is January: one hour of daylight saving for both.
        {"Australia/Sydney", local(2024, 1, 15, 12), 39600, 39600},
        {"Australia/Sydney", local(2024, 7, 15, 12), 36000, 36000},
        // Lord Howe shifts by 30 minutes: AVM2 never shows it.
        {"Australia/Lord_Howe", local(2024, 1, 15, 12), 39600, 37800},
        {"Australia/Lord_Howe", local(2024, 7, 15, 12), 37800, 37800},
        {"Europe/Berlin", local(2024, 7, 15, 12), 7200, 7200},
    };
    for (const Case& c : cases) {
        InZone zone(c.zone);
        auto tz = LocalTimeZone::host();
        EXPECT_EQ(tz.offset_at_local(c.when), c.avm1) << c.zone;
        EXPECT_EQ(tz.avm2().offset_at_local(c.when), c.avm2) << c.zone;
        // Converting to UTC subtracts the full offset, the same one AVM1 sees.
        EXPECT_EQ(tz.local_to_utc(c.when), c.when - c.avm1);
    }
}

TEST(LocalTimeZone, FixedZonesAndTheEndsOfTime) {
    auto fixed = LocalTimeZone::fixed(-3600);
    // A fixed zone has no daylight saving to hide, so its AVM2 form equals itself.
    EXPECT_EQ(fixed.avm2(), fixed);
    EXPECT_EQ(fixed.offset_at_local(local(2024, 7, 1, 0)), -3600);
    InZone zone("Europe/Berlin");
    auto tz = LocalTimeZone::host();
    const std::int64_t far = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(tz.offset_at_local(far), 3600);  // out of range: the standard offset
    EXPECT_EQ(tz.avm2().offset_at_local(-far), 3600);
    // Subtracting 3600 from the smallest value would overflow, so the result is empty instead of
    // wrapped around.
    EXPECT_FALSE(LocalTimeZone::fixed(3600).local_to_utc(std::numeric_limits<std::int64_t>::min()));
}

}  // namespace
}  // namespace pennon_core::locale_test
