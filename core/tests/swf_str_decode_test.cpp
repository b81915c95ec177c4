/*
 * Checks that SWF string bytes are decoded by their encoding, and that plain ASCII is borrowed
 * instead of copied. `decode_swf_str` returns one of two alternatives, and `units` brings both to
 * the same list of 16-bit units for comparison.
 */
#include "core/scripting/swf_str_decode.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pennon_core::swf_str_decode_test {
namespace {

using pennon_common::tag_utils::Encoding;

// Views either alternative as a `WStr` and copies its units out. The view may point into `s`, so
// it is used only while `s` is alive.
std::vector<std::uint16_t> units(const DecodedStr& s) {
    pennon_wstr::WStr view = std::visit([](const auto& v) -> pennon_wstr::WStr { return v; }, s);
    std::vector<std::uint16_t> out;
    for (std::uint32_t i = 0; i < view.len(); ++i) out.push_back(view.at(i));
    return out;
}

TEST(SwfStrDecode, BorrowedOrConverted) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        Encoding encoding;
        bool borrowed;
        std::vector<std::uint16_t> units;
    };
    const Case cases[] = {
        {{'a', 'b'}, Encoding::Utf8, true, {'a', 'b'}},
        {{'a', 'b'}, Encoding::Windows1252, true, {'a', 'b'}},
        {{0xC3, 0xA9}, Encoding::Utf8, false, {0xE9}},
        {{0xE9}, Encoding::Windows1252, false, {0xE9}},
        {{0x80, 0x9F}, Encoding::Windows1252, false, {0x20AC, 0x0178}},
        {{0xE2, 0x82, 0xAC}, Encoding::Utf8, false, {0x20AC}},
        {{0xC3, 0x28}, Encoding::Utf8, false, {0xC3, 0x28}},             // lenient, not U+FFFD
        {{0xC3, 0x28, 0x00, 'x'}, Encoding::Utf8, false, {0xC3, 0x28}},  // ends at the NUL
    };
    for (const Case& c : cases) {
        // A borrowed result points into the row's bytes, which outlive it here.
        DecodedStr s = decode_swf_str(c.bytes, c.encoding);
        // The pointer difference prints the row's index if the check fails.
        EXPECT_EQ(std::holds_alternative<pennon_wstr::WStr>(s), c.borrowed) << &c - cases;
        EXPECT_EQ(units(s), c.units) << &c - cases;
    }
}

}  // namespace
}  // namespace pennon_core::swf_str_decode_test
