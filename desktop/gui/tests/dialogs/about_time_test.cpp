// The about window's time stamps: RFC 3339 in the offset it carries, shown
// in the "%c" form; anything else as it is.
#include "desktop/gui/dialogs/about_time.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::about_time_test {
namespace {

TEST(AboutTime, StampsShowInTheirOwnOffsetAndOthersAsStored) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"2026-12-03T04:59:47.190481000Z", "Thu Dec  3 04:59:47 2026"},
        {"2026-12-02T20:34:15.000000000-08:00", "Wed Dec  2 20:34:15 2026"},
        {"2026-12-02T20:34:15-08:00", "Wed Dec  2 20:34:15 2026"},
        {"2024-02-29T23:59:59+05:30", "Thu Feb 29 23:59:59 2024"},
        {"2000-01-01t00:00:00z", "Sat Jan  1 00:00:00 2000"},
        {"2023-02-29T00:00:00Z", "2023-02-29T00:00:00Z"},  // no such day
        {"2026-12-03T24:00:00Z", "2026-12-03T24:00:00Z"},
        {"2026-12-03T04:59:47", "2026-12-03T04:59:47"},  // no offset
        {"2026-12-03T04:59:47.Z", "2026-12-03T04:59:47.Z"},
        {"2026-12-03T04:59:47+0800", "2026-12-03T04:59:47+0800"},
        {"2026-12-03T04:59:47Z trailing", "2026-12-03T04:59:47Z trailing"},
        {"yesterday", "yesterday"},
        {"", ""},
    };
    for (const auto& [stamp, shown] : cases) EXPECT_EQ(format_build_time(stamp), shown) << stamp;
}

}  // namespace
}  // namespace pennon_gui::about_time_test
