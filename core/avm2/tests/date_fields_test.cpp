// The instant of seven date fields beside the 128-bit arithmetic it was
// first written in (each bound checked by a division), over fields of every
// magnitude; and the text reader alike in both string widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/avm2/date_object.hpp"
#include "core/avm2/date_parse.hpp"
#include "core/avm2/date_zone.hpp"

namespace date_fields_test {

namespace {

using namespace pennon_core::avm2;
using i128 = __int128;

// C++ division truncates toward zero, so the quotient is lowered by one when there is a remainder
// and the signs differ. For example -1 / 12 truncates to 0 and becomes -1, while -12 / 12 has no
// remainder and stays -1.
i128 floor_div(i128 a, i128 b) {
    const i128 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The first form: every bound checked on 128-bit quotients.
std::optional<double> reference(const int64_t (&c)[7], int32_t offset) {
    // This is INT64_MAX / 1000, the largest count of whole seconds that still fits 64 bits as
    // milliseconds.
    constexpr i128 kMax = 9'223'372'036'854'775;
    constexpr i128 kPerDay = 86'400'000;
    const i128 y = static_cast<i128>(c[0]) + floor_div(c[1], 12);
    // Months outside 0 to 11 carry into the year, and the floored quotient keeps the rest
    // non-negative: month -1 gives the previous year and m = 11, month 13 gives the next year and
    // m = 1.
    const auto m = static_cast<int64_t>(c[1] - floor_div(c[1], 12) * 12);
    // The year is bounded while still 128 bits wide, since the call to days_from_civil below
    // narrows it to 64.
    if (y < kMinDateYear || y > kMaxDateYear) return std::nullopt;
    // This needs its own test because the quotient check would let it through: kMax seconds plus
    // INT64_MIN milliseconds sum to only -808.
    if (c[6] == INT64_MIN) return std::nullopt;
    // Days count from 1 but the month's first day is added separately below, hence the minus one.
    // Widening before subtracting keeps INT64_MIN - 1 from overflowing.
    const i128 terms[4] = {(static_cast<i128>(c[2]) - 1) * 86'400, static_cast<i128>(c[3]) * 3600,
                           static_cast<i128>(c[4]) * 60, static_cast<i128>(c[5])};
    i128 sum = 0;
    for (const i128 t : terms) {
        if (t > kMax || t < -kMax) return std::nullopt;
        sum += t * 1000;
        // The running total is tested after each term, so the order day, hour, minute, second is
        // part of the result: a total that leaves the range is refused even if a later field would
        // bring it back.
        if (sum / 1000 > kMax || sum / 1000 < -kMax) return std::nullopt;
    }
    sum += c[6];
    if (sum / 1000 > kMax || sum / 1000 < -kMax) return std::nullopt;
    const i128 min_day = days_from_civil(kMinDateYear, 1, 1), max_day = days_from_civil(kMaxDateYear, 12, 31);
    // Days are floored so that the millisecond before the first day falls on the day before it and
    // is refused; truncation would round a negative count up into the range.
    const auto in_range = [&](i128 ms) {
        const i128 days = floor_div(ms, kPerDay);
        return days >= min_day && days <= max_day;
    };
    const i128 local =
        static_cast<i128>(days_from_civil(static_cast<int64_t>(y), static_cast<unsigned>(m + 1), 1)) * kPerDay + sum;
    if (!in_range(local)) return std::nullopt;
    const i128 utc = local - static_cast<i128>(offset) * 1000;
    // Local time and UTC are both tested, since near either end of the calendar the offset can
    // push one of them out while the other is still inside.
    if (!in_range(utc)) return std::nullopt;
    return static_cast<double>(utc);
}

int64_t draw(std::mt19937_64& rng) {
    // Small fields, fields near the bounds of each width, and any.
    switch (rng() % 6) {
        case 0: return static_cast<int64_t>(rng() % 120) - 20;
        case 1: return static_cast<int64_t>(rng() % 600'000) - 300'000;
        // Shifting by 0 to 63 bits spreads the values over every bit length, where plain 64-bit
        // draws would nearly all be huge.
        case 2: return static_cast<int64_t>(rng() >> (rng() % 64)) * (rng() & 1 ? 1 : -1);
        case 3: {
            const auto k = static_cast<int64_t>(rng() % 3);
            // These are the three values nearest each end; INT64_MIN itself is left to the next
            // case because it is refused by a rule of its own.
            return rng() & 1 ? INT64_MAX - k : INT64_MIN + 1 + k;
        }
        case 4: return INT64_MIN;
        default: return static_cast<int64_t>(rng());
    }
}

TEST(DateFields, AgreeWithTheWideArithmetic) {
    // The fixed seed repeats the same fields on every run, so a reported mismatch can be
    // reproduced.
    std::mt19937_64 rng(0xda7e);
    int failures = 0, valid = 0;
    // Sums that cancel about the duration bound (seconds whose milliseconds
    // just fit 64 bits), then random fields.
    constexpr int64_t kBound = 9'223'372'036'854'775;
    // The first row cancels to exactly 1 January 2000. Where whole days cancel kBound seconds, the
    // division leaves 25,975 seconds, so one row lands at 07:12:55 that day and its mirror at
    // 16:47:05 the day before. The hour and minute row leaves -720 seconds, or 23:48 on 31
    // December 1999. These are local times, before the offset is applied.
    const int64_t edges[][7] = {{2000, 0, 1, 0, 0, kBound, -kBound * 1000},
                                {2000, 0, 1, 0, 0, kBound, 807},
                                {2000, 0, 1, 0, 0, kBound, 808},
                                {2000, 0, 1 - kBound / 86'400, 0, 0, kBound, 0},
                                {2000, 0, 1 + kBound / 86'400, 0, 0, -kBound, 0},
                                {2000, 0, 1, kBound / 3600, -kBound / 60, 0, 0},
                                {2000, 0, 1, 0, 0, -kBound, -808},
                                {2000, 0, 1, 0, 0, 0, INT64_MIN},
                                {2000, 0, 1, 0, 0, 0, INT64_MAX},
                                {kMaxDateYear, 11, 31, 23, 59, 59, 999},
                                {kMinDateYear, 0, 1, 0, 0, 0, 0},
                                {kMinDateYear, 0, 1, 0, 0, 0, -1}};
    for (int i = 0; i < 200'000 + static_cast<int>(std::size(edges)); ++i) {
        int64_t c[7];
        // Two fields in three stay within 0 to 59; with seven wild fields nearly every round would
        // be refused and few instants compared.
        for (auto& x : c) x = rng() % 3 == 0 ? draw(rng) : static_cast<int64_t>(rng() % 60);
        if (rng() % 2) c[0] = static_cast<int64_t>(rng() % 600'000) - 300'000;
        // The edge rows replace the drawn fields after the random rounds, one row per extra round.
        if (i >= 200'000) std::copy(std::begin(edges[i - 200'000]), std::end(edges[i - 200'000]), std::begin(c));
        // A quarter of the offsets are any 32-bit value; the others stay under 14 hours either
        // way.
        const int32_t offset =
            rng() % 4 == 0 ? static_cast<int32_t>(rng()) : static_cast<int32_t>(rng() % 100'000) - 50'000;
        const auto want = reference(c, offset);
        const auto dt = date_from_fields(c, DateZone{offset, nullptr});
        // Wrapping the result lets one comparison cover both a differing instant and a refusal on
        // one side only.
        const std::optional<double> got = dt ? std::optional<double>(time_value(*dt)) : std::nullopt;
        valid += want.has_value();
        // The counter rises only on a mismatch, and every one is counted though only the first 20
        // are printed.
        if (got != want && ++failures <= 20)
            ADD_FAILURE() << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4] << " " << c[5] << " "
                          << c[6] << " at " << offset << ": " << (got ? *got : NAN) << " vs " << (want ? *want : NAN);
    }
    EXPECT_EQ(failures, 0);
    // Both outcomes are common.
    EXPECT_GT(valid, 20'000);
    // Without these limits the test could pass by comparing almost nothing but refusals, or almost
    // none.
    EXPECT_LT(valid, 180'000);
}

TEST(DateFields, TextsReadAlikeInBothWidths) {
    FixedDateZone zone(-5 * 3600);
    // Accepted and refused texts are mixed on purpose, as only the agreement of the two widths is
    // checked here.
    const std::vector<std::string> texts = {"Thu Jan 1 00:00:00 GMT+0000 1970",
                                            "Jan 1, 1970",
                                            "1 Jan 1970",
                                            "1/1/1970",
                                            "1970/1/1",
                                            "1/1/70",
                                            "Jan/1/1970",
                                            "Sat, 31 Dec 2005 23:59:59 GMT-0800",
                                            "2 Jan 1970 10:30 PM",
                                            "Jan 1 2000 12:00:00 AM",
                                            "Jan 1 2000 UTC",
                                            "Jan 1 2000 +0100",
                                            "15 1/2000",
                                            "Jan 15/2000",
                                            "Jan 1 +12345",
                                            "13/1/2000",
                                            "2/30/2000",
                                            "2000/12/31 23:59:59",
                                            "Jan 1 4294967295",
                                            "Jan 1 262143",
                                            "Jan 1 -1",
                                            "Jan 1 2000 25:00",
                                            "Jan 1 2000 13:00 PM",
                                            "",
                                            "Jan",
                                            "1/2/3/4",
                                            "Jan 1 2000 GMT+2400",
                                            "Jan 1 2000 +01000",
                                            "0/1/2000",
                                            "2000/0/1",
                                            "Feb 29 2001 99:99:99",
                                            "Mon Tue Jan 1 2000 1:2:3 AM"};
    for (const std::string& t : texts) {
        const auto narrow = parse_date_text(WStr::from_latin1(t), DateZone{0, &zone});
        // The texts are plain ASCII, so each char becomes one 16-bit unit of the same value.
        const std::u16string wide_text(t.begin(), t.end());
        const std::vector<uint16_t> units(wide_text.begin(), wide_text.end());
        const auto wide = parse_date_text(WStr::from_wide(units), DateZone{0, &zone});
        EXPECT_EQ(narrow.has_value(), wide.has_value()) << t;
        // Both must hold a value before either is dereferenced; a disagreement has already been
        // reported above and the loop goes on.
        if (narrow && wide) {
            EXPECT_EQ(*narrow, *wide) << t;
        }
    }
}

}  // namespace

}  // namespace date_fields_test
