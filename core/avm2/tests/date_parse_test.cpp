// The date text reader over the forms the text natives write and the common
// US forms, in a fixed local zone (UTC-05:00) and against zone words; the
// host zone's daylight-saving edges under a named TZ.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/avm2/date_parse.hpp"
#include "core/avm2/date_zone.hpp"

namespace date_parse_test {

namespace {

using namespace pennon_core::avm2;

// Seconds to add to UTC to get local time, so zones west of Greenwich are negative.
constexpr int32_t kLocal = -5 * 3600;

// Months count from 0 here, as in the expected values below: utc(2006, 0, 1) is 1 January.
double utc(double y, double m, double d, double h = 0, double mi = 0, double s = 0) {
    return date_utc(y, m, d, h, mi, s, 0);
}
// Subtracting the negative offset moves the instant later: local midnight on 1 January 1970 is
// 18,000,000 ms, which is 05:00 UTC.
double local(double y, double m, double d, double h = 0, double mi = 0, double s = 0) {
    return utc(y, m, d, h, mi, s) - kLocal * 1000.0;
}

// With no rules attached the zone is the fixed offset alone, so the results do not depend on the
// machine's zone.
std::optional<double> parse(const char* text) {
    return parse_date_text(WStr::from_latin1(text), DateZone{kLocal, nullptr});
}

TEST(DateParse, AcceptsTheWrittenAndUsForms) {
    // Fields past their range roll over: month 13 of 2000 is January 2001, 30 February 2000 is 1
    // March, and 25:70 is 02:10 the next day. With AM, hour 12 becomes 0. Of two month words the
    // later wins. A bare GMT after a date without a time still gives local midnight, while +0100
    // there gives 23:00 UTC the day before.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"Thu Jan 1 00:00:00 GMT+0000 1970", 0},
        {"Thu Jan 1 00:00:00 1970 UTC", 0},
        {"Jan 1 1970", local(1970, 0, 1)},
        {"Jan 1, 1970", local(1970, 0, 1)},
        {"1 Jan 1970", local(1970, 0, 1)},
        {"1/1/1970", local(1970, 0, 1)},
        {"1970/1/1", local(1970, 0, 1)},
        {"1/1/70", local(1970, 0, 1)},
        {"Jan/1/1970", local(1970, 0, 1)},
        {"Sat, 31 Dec 2005 23:59:59 GMT-0800", utc(2006, 0, 1, 7, 59, 59)},
        {"2 Jan 1970 10:30 PM", local(1970, 0, 2, 22, 30)},
        {"Jan 1 2000 12:00:00 AM", local(2000, 0, 1)},
        {"Jan 1 2000 12:30 PM", local(2000, 0, 1, 12, 30)},
        {"Jan 1 2000 GMT", local(2000, 0, 1)},
        {"Jan 1 2000 +0100", utc(1999, 11, 31, 23)},
        {"Jan Feb 1 2000", local(2000, 1, 1)},
        {"15 1/2000", local(2000, 0, 15)},
        {"Jan 15/2000", local(2000, 0, 15)},
        {"Jan 1 99", local(1999, 0, 1)},
        {"Jan 1 +12345", local(12345, 0, 1)},
        {"13/1/2000", local(2001, 0, 1)},
        {"2/30/2000", local(2000, 2, 1)},
        {"Jan 1 2000 :30", local(2000, 0, 1, 0, 30)},
        {"Jan 1 2000 25:70", local(2000, 0, 2, 2, 10)},
    };
    for (const auto& c : cases) {
        const auto t = parse(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(*t, c.expected) << c.text;
    }
}

TEST(DateParse, RefusesOtherTexts) {
    // Many of these are one step from an accepted form: a full or lower-case month name, no space
    // before PM, hour 13 with PM, a colon in the offset. Year 50 is refused though 70 and 99 are
    // read, and month 0 is refused though month 13 rolls over.
    for (const char* text : {"2000-01-01",
                             "2000-01-01T00:00:00Z",
                             "January 1 2000",
                             "jan 1 2000",
                             "Thursday Jan 1 1970",
                             "Jan 2000",
                             "10:00",
                             "",
                             "   ",
                             "Jan 1 50",
                             "Jan 1 2000 10:00 11:00",
                             "Jan 1 2000 UTC GMT+0100",
                             "Jan 1 2000 10:30PM",
                             "Jan 1 2000 PM 10:30",
                             "Jan 1 2000 13:00 PM",
                             "Jan 1 2000 GMT+01:00",
                             "Jan 1 2000 GMT+1",
                             "Jan 1 2000 EST",
                             "Jan 1 2000 +2400",
                             "1/2/3/4",
                             "0/1/2000",
                             "1//2000",
                             "Jan 1 -5",
                             "Jan 1 2000 10:00:00.500"})
        EXPECT_FALSE(parse(text)) << '"' << text << '"';
}

TEST(DateParse, MonthAndDigitWords) {
    // The month word yields a zero-based index, ready for the month field.
    EXPECT_EQ(parse_month_word(WStr::from_latin1("Dec")), 11);
    EXPECT_FALSE(parse_month_word(WStr::from_latin1("December")));
    EXPECT_FALSE(parse_month_word(WStr::from_latin1("dec")));
    EXPECT_EQ(parse_digit_word(WStr::from_latin1("4294967295")), 4294967295u);
    // One past the largest 32-bit value must be refused, not wrapped to 0.
    EXPECT_FALSE(parse_digit_word(WStr::from_latin1("4294967296")));
    EXPECT_FALSE(parse_digit_word(WStr::from_latin1("+1")));
    EXPECT_FALSE(parse_digit_word(WStr::from_latin1("")));
}

// The host zone, read under TZ; restored afterwards.
class HostZone : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may not survive the change.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", "America/New_York", 1);
        tzset();
    }
    void TearDown() override {
        // An empty optional means TZ was not set at all, which differs from set but empty, so that
        // case removes the variable.
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        // The C library keeps the zone it last read, so it must be told again or later tests in
        // this process would run in New York time.
        tzset();
    }
    std::optional<std::string> old_;
};

TEST_F(HostZone, DaylightEdgesResolveToStandardTime) {
    DateZoneRules& host = host_date_zone();
    // The offset is 0 here, so the -5 and -4 hours expected below have to come from the host's
    // rules.
    const DateZone zone{0, &host};
    // The first adjustment only builds a base date; the second sets all the fields on it. Both run
    // under the host zone, so the local time is resolved by its rules.
    const auto at = [&](double y, double m, double d, double h, double mi) {
        const auto base = DateAdjustment{0, 0, 1, 0, 0, 0, 0, zone}.calculate(DateTime{});
        return time_value(*DateAdjustment{y, m, d, h, mi, 0, 0, zone}.calculate(*base));
    };
    // 02:30 on the spring-forward day is 03:30 daylight time.
    EXPECT_EQ(at(2021, 2, 14, 2, 30), utc(2021, 2, 14, 7, 30));
    // 01:30 on the fall-back day is the later instant, in standard time.
    EXPECT_EQ(at(2021, 10, 7, 1, 30), utc(2021, 10, 7, 6, 30));
    // Offsets other than standard plus one hour (local mean time) are not used.
    EXPECT_EQ(host.offset_at_utc(static_cast<int64_t>(utc(1850, 5, 15) / 1000)), -5 * 3600);
    // The function takes seconds, hence the division of the millisecond value. Month 6 is July,
    // when New York is on daylight time.
    EXPECT_EQ(host.offset_at_utc(static_cast<int64_t>(utc(2021, 6, 4) / 1000)), -4 * 3600);
}

}  // namespace

}  // namespace date_parse_test
