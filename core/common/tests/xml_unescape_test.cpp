/*
 * Checks the replacement of XML character references under two sets of rules, one for AVM1 and one
 * for E4X. The helpers avm1 and e4x run an input through the matching call, and the tables pair
 * inputs with the expected UTF-8 output. References that the rules do not accept must come back as
 * written.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/common/xml_unescape.hpp"

namespace xml_unescape_test {

using namespace pennon_common::xml;

namespace {

std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string avm1(std::string_view s) {
    auto r = custom_unescape_with(bytes(s), EntityPattern::Avm1, false, avm1_entity);
    EXPECT_TRUE(r);
    // An error is recorded and then turned into a marker text, so the table comparison fails
    // visibly instead of reading a missing result.
    return r.value_or("<error>");
}

std::string e4x(std::string_view s) {
    auto r = custom_unescape(bytes(s));
    EXPECT_TRUE(r);
    return r.value_or("<error>");
}

TEST(XmlUnescape, Avm1Rules) {
    // AVM1 keeps 16 bits of a number: 65601 - 65536 = 65 gives A, and -65 wraps to 0xFFBF. Zero
    // yields no character, and a surrogate such as 0xD800 stays as written.
    struct C {
        std::string in, out;
    } cases[] = {
        {"a &lt; b &amp;&amp; c", "a < b && c"},
        {"&nbsp;", "\xC2\xA0"},
        {"&NBSP;", "&NBSP;"},
        {"&#65; and &#x41; and &#X41;", "A and A and A"},
        {"&#65601;", "A"},
        {"x&#0;y", "xy"},
        {"&#-65;", "\xEF\xBE\xBF"},
        {"&#x-41;", "\xEF\xBE\xBF"},
        {"&#xD800;", "&#xD800;"},
        {"&#-;", "&#-;"},
        {"&#;", "&#;"},
        {"&#1a;", "&#1a;"},
        {"&foo;", "&foo;"},
        {"&a&lt;", "&a<"},
        {"&quot;&apos;&gt;", "\"'>"},
        {"&#x1F600;", "\xEF\x98\x80"},  // 16-bit wrap: 0xF600
    };
    for (const auto& c : cases) EXPECT_EQ(avm1(c.in), c.out) << c.in;
}

TEST(XmlUnescape, E4xRules) {
    // E4X does not wrap: 0x1F600 comes out whole, and 0x110000, past the last Unicode code point,
    // stays as written. Zero gives a real NUL here.
    struct C {
        std::string in, out;
    } cases[] = {
        {"&lt;&#x41;&#65;", "<AA"},
        {"&#X41;", "&#X41;"},
        {"&#0;", std::string(1, '\0')},
        {"&a&lt;", "&a&lt;"},
        {"&amp without a semicolon", "&amp without a semicolon"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#xD800;", "&#xD800;"},
        {"&#x110000;", "&#x110000;"},
        {"&#+65;", "&#+65;"},
        {"&nbsp;", "&nbsp;"},
        {"plain text", "plain text"},
        {"\xC3\xA9&amp;", "\xC3\xA9&"},
    };
    for (const auto& c : cases) EXPECT_EQ(e4x(c.in), c.out) << c.in;
}

TEST(XmlUnescape, NotUtf8Fails) {
    auto r = custom_unescape(bytes("ok \xFF &lt;"));
    ASSERT_FALSE(r);
    // The three bytes before 0xFF are valid, so the bad one is at index 3. The next input is the
    // byte pattern of surrogate 0xD800, which UTF-8 forbids.
    EXPECT_EQ(r.error().valid_up_to, 3u);
    EXPECT_FALSE(custom_unescape_with(bytes("\xED\xA0\x80"), EntityPattern::Avm1, false, avm1_entity));
}

// Long runs after a "&" from outside text once overflowed the stack; they
// come back as written, and a reference after them is still found.
TEST(XmlUnescape, LongRunsAfterAnAmpersand) {
    const std::string run(300000, 'a');
    // Across a second "&" E4X sees one reference, AVM1 the later one alone.
    struct C {
        std::string in, e4x, avm1;
    } cases[] = {
        {"&" + run + ";", "&" + run + ";", "&" + run + ";"},
        {"&" + run, "&" + run, "&" + run},
        {"&" + run + "&lt;", "&" + run + "&lt;", "&" + run + "<"},
        {run + "&lt;", run + "<", run + "<"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(e4x(c.in), c.e4x);
        EXPECT_EQ(avm1(c.in), c.avm1);
    }
}

TEST(XmlUnescape, CallbackAnswerWins) {
    auto r = custom_unescape_with(bytes("&lt;&x;"), EntityPattern::Avm2, true,
                                  [](std::string_view m) -> std::optional<std::string> {
                                      // The callback gets the whole reference, from & to the
                                      // semicolon. Returning nullopt for &lt; leaves it to the
                                      // built-in handling.
                                      if (m == "&x;") return std::string("X");
                                      return std::nullopt;
                                  });
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "<X");
}

}  // namespace

}  // namespace xml_unescape_test
