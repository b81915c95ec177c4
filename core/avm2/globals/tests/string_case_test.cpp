// Case mapping: the width of the result, the same object when nothing
// changes, and the tables' one-to-one entries.
#include <gtest/gtest.h>

#include <vector>

#include "core/avm2/globals/string_case.hpp"
#include "machine_fixture.hpp"
#include "wstr/utils.hpp"

namespace string_case_test {

namespace {

using namespace pennon_core::avm2;
using pennon_common::avm_string::AvmString;
using pennon_wstr::WStr;
using pennon_wstr::WString;

// Pushes the units in order, then widens at the end when asked, so the string is wide even if all
// its units fit in 8 bits. The row {0xC0, 'Z'} needs that: it must start wide for the test to see
// it come back narrow.
AvmString make(pennon_gc::Mutation& mc, std::vector<uint16_t> units, bool wide) {
    WString w = WString::with_capacity(units.size() + 8, wide);
    for (uint16_t u : units) w.push(u);
    if (wide) w.widen();
    return AvmString::make(mc, std::move(w));
}

// Copies out the code units so that contents compare equal whatever the storage width; the tests
// check the width on its own through is_wide.
std::vector<uint16_t> units(AvmString s) {
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < s.len(); ++i) out.push_back(s.as_wstr().at(i));
    return out;
}

const auto lower = &pennon_wstr::utils::swf_to_lowercase;
const auto upper = &pennon_wstr::utils::swf_to_uppercase;

TEST(StringCase, WidthsAndTables) {
    avm2_test::with_machine([](Avm2& m) {
        auto& mc = m.cx.mc();
        struct Case {
            std::vector<uint16_t> in;
            bool wide;
            bool to_upper;
            std::vector<uint16_t> want;
            bool want_wide;
        };
        const Case cases[] = {
            {{'A', 'B', 'C'}, false, false, {'a', 'b', 'c'}, false},
            {{0xFF, 'a'}, false, true, {0x178, 'A'}, true},
            {{0xC0, 0x391}, true, false, {0xE0, 0x3B1}, true},
            {{0xC0, 'Z'}, true, false, {0xE0, 'z'}, false},
            {{'s', 't', 'r', 'a', 0xDF, 'e'}, false, true, {'S', 'T', 'R', 'A', 0xDF, 'E'}, false},
            {{0xD83D, 0xDE00, 'x'}, true, true, {0xD83D, 0xDE00, 'X'}, true},
            {{0xD83D, 0xDE00, 'X'}, true, false, {0xD83D, 0xDE00, 'x'}, true},
            {{0x3C2, 0x3C3}, true, true, {0x3A2, 0x3A3}, true},
            {{0xB5}, false, true, {0xB5}, false},
            {{0x130}, true, false, {'i'}, false},
            {{0x131}, true, true, {'I'}, false},
            {{}, true, false, {}, false},
        };
        for (const Case& c : cases) {
            const AvmString s = make(mc, c.in, c.wide);
            ASSERT_EQ(s.is_wide(), c.wide);
            // The width of the result follows the mapped units and not the input. Narrow {0xFF,
            // 'a'} in upper case holds 0x178, which needs 16 bits, so it turns wide; wide {0x130}
            // in lower case is just 'i', so it turns narrow.
            const AvmString r = globals::map_case(mc, s, c.to_upper ? upper : lower);
            EXPECT_EQ(units(r), c.want);
            EXPECT_EQ(r.is_wide(), c.want_wide) << units(r).size();
            // Only an unchanged 8-bit string comes back as itself.
            if (!c.in.empty()) {
                // The 0xB5 row is the one that expects the same object: it is narrow and its upper
                // case here is 0xB5 again. Wide inputs must give a new object.
                EXPECT_EQ(AvmString::ptr_eq(r, s), !c.wide && c.in == c.want);
            }
        }
    });
}

TEST(StringCase, UnchangedNarrowStringsAreTheSameObject) {
    avm2_test::with_machine([](Avm2& m) {
        auto& mc = m.cx.mc();
        const AvmString abc = make(mc, {'a', 'b', 'c'}, false);
        EXPECT_TRUE(AvmString::ptr_eq(globals::map_case(mc, abc, lower), abc));
        // An empty narrow string has nothing to map, so it too comes back as the same object.
        const AvmString empty = make(mc, {}, false);
        EXPECT_TRUE(AvmString::ptr_eq(globals::map_case(mc, empty, upper), empty));
        // A string over another's buffer is copied out, same content.
        const AvmString joined = AvmString::concat(mc, abc, make(mc, {'d'}, false));
        // Whether concat shares a buffer is up to the string class, so these checks run just when
        // it did. The text "abcd" is already in lower case, yet the result must be a new object
        // that owns its units.
        if (joined.is_dependent()) {
            const AvmString r = globals::map_case(mc, joined, lower);
            EXPECT_FALSE(AvmString::ptr_eq(r, joined));
            EXPECT_FALSE(r.is_dependent());
            EXPECT_EQ(units(r), units(joined));
        }
    });
}

}  // namespace

}  // namespace string_case_test
