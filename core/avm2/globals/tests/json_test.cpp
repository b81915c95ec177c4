// JSON by the player's own rules: the failure table (reason and position),
// numbers as ints or Numbers, both string widths, the nesting limits of the
// reader (35,000) and the writer (4,000), the replacer and space rules, and
// the failure log's unit descriptions and text shapes.
#include "core/avm2/globals/json.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "machine_fixture.hpp"
#include "new_thread.hpp"
#include "platform/clock.hpp"
#include "swf/tests/support/log_capture.hpp"

namespace json_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// Each byte of s becomes one code unit, so only Latin-1 text keeps its meaning here; wider
// characters go through wide_text.
AvmString text(Avm2& m, std::string_view s) { return AvmString::make(m.cx.mc(), WStr::from_latin1(s)); }

// Passes the UTF-16 units through as they are, which lets a test put a lone surrogate into a text.
AvmString wide_text(Avm2& m, std::u16string_view s) {
    return AvmString::make(m.cx.mc(),
                           WStr::from_wide(pennon_wstr::Wide(reinterpret_cast<const uint16_t*>(s.data()), s.size())));
}

// Brings every outcome down to one string the tables can compare. A failure becomes its reason and
// position, where a null reason stands for the nesting limit; an object or array is written back
// by stringify; what remains, strings included, is shown by debug().
std::string parsed(Avm2& m, AvmString t) {
    auto r = globals::json_parse_text(m.cx, t);
    if (auto* f = std::get_if<globals::json::Failure>(&r))
        return fmt::format("{} @{}", f->reason ? f->reason : "nested too deep", f->position);
    const Value v = std::get<Value>(r);
    // -0 == 0 holds, so only the sign bit tells the two apart.
    if (v.kind() == Value::Kind::Number && v.as_number() == 0 && std::signbit(v.as_number())) return "Number(-0)";
    if (v.is_object()) {
        const Value args[] = {v};
        return fmt::format(
            "{}",
            globals::json_stringify()(m.cx, Value::undefined(), std::span<const Value>(args))->as_string().as_wstr());
    }
    return v.debug();
}

TEST(Json, TheFailureTableAndNumbers) {
    with_machine([](Avm2& m) {
        // Positions count code units from 0. A text that ends too early fails at its length ("1."
        // at 2), a wrong character at its own place ("[1,]" at 3), an unknown word at its first
        // letter, and a bad escape at its backslash ("a\x" with its quotes at 2). Whole numbers
        // from -2^28 to 2^28 - 1 are Integers, so 268435455 is one and 268435456 is a Number.
        // Leading zeros are accepted, and of two equal keys the later value stays.
        const std::pair<const char*, const char*> cases[] = {
            {"  42 ", "Integer(42)"},
            {"-0", "Number(-0)"},
            {"1e400", "Number(inf)"},
            {"268435456", "Number(268435456)"},
            {"268435455", "Integer(268435455)"},
            {"-268435456", "Integer(-268435456)"},
            {"01", "Integer(1)"},
            {"1.", "no digits after the decimal point @2"},
            {"-", "number without digits @1"},
            {"1e+", "no digits in the exponent @3"},
            {"+1", "unexpected character @0"},
            {".5", "unexpected character @0"},
            {"[1,]", "unexpected character @3"},
            {"{\"a\":1,}", "expected a key @7"},
            {"[1 2]", "expected ',' or ']' @3"},
            {"{\"a\":1 \"b\"}", "expected ',' or '}' @7"},
            {"{\"a\":1,\"a\":2}", "{\"a\":2}"},
            {"[1,", "unexpected end @3"},
            {"{", "expected a key @1"},
            {"{\"a\"", "expected ':' @4"},
            {"{\"a\",1}", "expected ':' @4"},
            {"{\"a\":", "unexpected end @5"},
            {"tru", "unknown word @0"},
            {"nullx", "text after the value @4"},
            {"", "unexpected end @0"},
            {" \t\r\n", "unexpected end @4"},
            {"\"abc", "unterminated string @4"},
            {"\"a\\x\"", "bad escape @2"},
            {"\"a\\", "bad escape @2"},
            {"\"\\u12\"", "bad \\u escape @1"},
            {"\"a\tb\"", "control character in a string @2"},
            {"\"a\\u00e9\"", "String(\"a\xC3\xA9\")"},
            {"[[],{},[[]]]", "[[],{},[[]]]"},
        };
        for (const auto& [in, want] : cases) EXPECT_EQ(parsed(m, text(m, in)), want) << in;
        // The two widths give the same values; a lone \uD800 stays itself, a
        // raw lone surrogate becomes U+FFFD.
        EXPECT_EQ(parsed(m, wide_text(m, u"[\"caf\u00e9\", \"\u03b1\", 7]")), "[\"caf\xC3\xA9\",\"\xCE\xB1\",7]");
        // The first element is spelled as a six-character escape, the second is the raw unit
        // itself, so the same value reaches the reader in two ways and has two different results.
        auto r = globals::json_parse_text(m.cx, wide_text(m, u"[\"\\ud800\", \"\xD800\"]"));
        ASSERT_TRUE(std::holds_alternative<Value>(r));
        const Value a = std::get<Value>(r);
        const Value one = Value::integer(0), two = Value::integer(1);
        // The elements are read as the public properties "0" and "1" rather than through parsed:
        // the writer turns a lone surrogate into U+FFFD, which would make both strings look alike.
        auto first = get_property_value(
            m, a,
            Multiname::plain(Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                             m.cx.strings.intern_wstr(WStr::from_latin1("0"))));
        auto second = get_property_value(
            m, a,
            Multiname::plain(Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                             m.cx.strings.intern_wstr(WStr::from_latin1("1"))));
        (void)one;
        (void)two;
        EXPECT_EQ(first->as_string().as_wstr().at(0), 0xD800);
        EXPECT_EQ(second->as_string().as_wstr().at(0), 0xFFFD);
    });
}

// On a stack big enough for the writer's 4,000 levels in any build.
TEST(Json, NestingLimits) {
    avm2_test::on_new_thread(64u << 20, [] {
        with_machine([](Avm2& m) {
            // True when the text parses to an object. A false result also has to come from the
            // nesting limit, because any failure with a reason, such as a syntax error, fails the
            // check inside.
            const auto depth_ok = [&](const std::string& doc) {
                auto r = globals::json_parse_text(m.cx, text(m, doc));
                if (auto* f = std::get_if<globals::json::Failure>(&r)) {
                    // The reader marks the nesting limit by leaving the reason null; parsed relies
                    // on the same rule.
                    EXPECT_EQ(f->reason, nullptr);
                    return false;
                }
                return std::get<Value>(r).is_object();
            };
            EXPECT_TRUE(depth_ok(std::string(35000, '[') + "0" + std::string(35000, ']')));
            EXPECT_FALSE(depth_ok(std::string(35001, '[') + "0" + std::string(35001, ']')));
            // An innermost empty pair takes no entry.
            EXPECT_TRUE(depth_ok(std::string(35000, '[') + "[]" + std::string(35000, ']')));
            // The writer: 4,000 open levels, not 4,001.
            for (const size_t n : {4000u, 4001u}) {
                // Both depths are far below the reader's 35,000, so the parse succeeds and a
                // failure afterwards belongs to the writer. With nothing between the brackets,
                // 4,000 levels come out as 4,000 opening and 4,000 closing characters, hence the
                // length of 8,000.
                const std::string doc = std::string(n, '[') + std::string(n, ']');
                const Value v = std::get<Value>(globals::json_parse_text(m.cx, text(m, doc)));
                const Value args[] = {v};
                auto w = globals::json_stringify()(m.cx, Value::undefined(), std::span<const Value>(args));
                if (n == 4000) {
                    ASSERT_TRUE(w);
                    EXPECT_EQ(w->as_string().len(), 8000u);
                } else {
                    // One level too many gives error 1023, the same code as running into the stack
                    // guard in the test below.
                    ASSERT_FALSE(w);
                    EXPECT_EQ(w.error().code(), 1023u);
                }
            }
        });
    });
}

// The native stack used since it was made; natives stop at 256 KiB.
struct SmallStackCheck : NativeStackCheck {
    // Taken when the guard is made. The stack grows downwards, so used() is this address less that
    // of the current frame. The guard must therefore be made in a frame outside the ones it
    // measures: from a frame further out the unsigned difference would wrap to a huge number.
    uintptr_t base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    size_t used() const noexcept { return base - reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }
    // The soft line at 192 KiB is crossed before the hard one at 256 KiB.
    bool below_soft_line() noexcept override { return used() > (192u << 10); }
    bool below_hard_line() noexcept override { return used() > (256u << 10); }
    uint32_t amf_depth_limit() noexcept override { return 0; }
};

// Levels the stack cannot hold end in the stack overflow error, not a crash.
TEST(Json, TheWriterStopsAtTheStackGuard) {
    // The thread's stack is four times the hard line, so the guard answers well before the real
    // stack is used up.
    avm2_test::on_new_thread(1u << 20, [] {
        with_machine([](Avm2& m) {
            SmallStackCheck guard;
            m.stack_check = &guard;
            // 4,000 levels are within the writer's own limit, as NestingLimits shows, so the error
            // expected below can only come from the guard and not from the level count.
            const std::string doc = std::string(4000, '[') + std::string(4000, ']');
            const Value v = std::get<Value>(globals::json_parse_text(m.cx, text(m, doc)));
            const Value args[] = {v};
            auto w = globals::json_stringify()(m.cx, Value::undefined(), std::span<const Value>(args));
            ASSERT_FALSE(w);
            EXPECT_EQ(w.error().code(), 1023u);
            // The guard is a local of this lambda while the machine lives on after it, so the
            // machine must not keep the pointer.
            m.stack_check = nullptr;
        });
    });
}

TEST(Json, ReplacerSpaceAndCycles) {
    with_machine([](Avm2& m) {
        // Gives the written text, or "#" and the error code when the call fails, so that results
        // and errors can be compared in the same way.
        const auto stringify = [&](Value v, Value replacer, Value space) {
            const Value args[] = {v, replacer, space};
            auto r = globals::json_stringify()(m.cx, Value::undefined(), std::span<const Value>(args));
            if (!r) return fmt::format("#{}", r.error().code());
            if (r->is_null()) return std::string("null");
            return fmt::format("{}", r->as_string().as_wstr());
        };
        const Value doc = std::get<Value>(globals::json_parse_text(m.cx, text(m, "{\"a\":[1]}")));
        // Null is the way to say "no replacer". Undefined, a number and a plain object are all
        // refused with error 1131.
        EXPECT_EQ(stringify(doc, Value::undefined(), Value::null()), "#1131");
        EXPECT_EQ(stringify(doc, Value::integer(3), Value::null()), "#1131");
        EXPECT_EQ(stringify(doc, doc, Value::null()), "#1131");
        // A space of 2 indents by two blanks a level and also puts a blank after each colon. A
        // negative number, NaN, an empty string and a boolean all leave the compact form.
        EXPECT_EQ(stringify(doc, Value::null(), Value::integer(2)), "{\n  \"a\": [\n    1\n  ]\n}");
        EXPECT_EQ(stringify(doc, Value::null(), Value::integer(-3)), "{\"a\":[1]}");
        EXPECT_EQ(stringify(doc, Value::null(), Value::number(std::nan(""))), "{\"a\":[1]}");
        EXPECT_EQ(stringify(doc, Value::null(), Value::string(text(m, ""))), "{\"a\":[1]}");
        EXPECT_EQ(stringify(doc, Value::null(), Value::boolean(true)), "{\"a\":[1]}");
        const Value list = std::get<Value>(globals::json_parse_text(m.cx, text(m, "[\"b\",\"a\",\"b\"]")));
        const Value ab = std::get<Value>(globals::json_parse_text(m.cx, text(m, "{\"a\":1,\"b\":2,\"c\":3}")));
        // An array as replacer picks the keys and sets their order: b comes before a although the
        // object has them the other way round, the second "b" adds nothing, and c is left out
        // because it is not listed.
        EXPECT_EQ(stringify(ab, list, Value::null()), "{\"b\":2,\"a\":1}");
        EXPECT_EQ(stringify(Value::null(), Value::null(), Value::null()), "null");
        // A lone high surrogate is written as U+FFFD, a pair as itself.
        EXPECT_EQ(stringify(Value::string(wide_text(m, u"\xD800x\U0001F600")), Value::null(), Value::null()),
                  "\"\xEF\xBF\xBDx\xF0\x9F\x98\x80\"");
        // An object holding itself.
        const Value self = std::get<Value>(globals::json_parse_text(m.cx, text(m, "{}")));
        // The parser cannot produce a cycle, so the object is made to hold itself by hand.
        set_dynamic_property(m.cx.mc(), self.as_object(), m.cx.strings.intern_wstr(WStr::from_latin1("me")), self);
        EXPECT_EQ(stringify(self, Value::null(), Value::null()), "#1129");
    });
}

// Only its statics: `new JSON()` is ArgumentError #2012.
TEST(Json, IsNotConstructed) {
    with_machine([](Avm2& m) {
        auto cls = class_object_of(m, m.builtin_unit->classes[builtin::class_index::JSON]);
        ASSERT_TRUE(cls);
        auto r = construct_value(m, Value::object(as_object(*cls)), {});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 2012u);
    });
}

TEST(JsonLog, UnitsAndShapes) {
    const auto w = [](std::u16string_view s) {
        return WStr::from_wide(pennon_wstr::Wide(reinterpret_cast<const uint16_t*>(s.data()), s.size()));
    };
    // Each position is an index into t. The character at 5 takes two units, so 5 and 6 describe
    // its halves, and the surrogates at 7 and 8 are lone ones in an order that forms no pair.
    // Position 11 equals the length and stands for the end.
    const std::pair<uint32_t, const char*> units[] = {
        {0, "a letter"},
        {1, "a digit"},
        {2, "control 0x09"},
        {3, "':'"},
        {4, "'\\''"},
        {5, "a surrogate pair"},
        {6, "the second half of a surrogate pair"},
        {7, "a lone low surrogate"},
        {8, "a lone high surrogate"},
        {9, "a non-ASCII letter"},
        {10, "U+2014"},
        {11, "the end of the text"},
    };
    const WStr t = w(u"a1\t:'\U0001F600\xDC00\xD800\u00e9\u2014");
    ASSERT_EQ(t.len(), 11u);
    for (const auto& [p, want] : units) EXPECT_EQ(globals::json::describe_unit(t, p), want) << p;
    EXPECT_EQ(globals::json::text_shape(WStr::from_latin1("{\"ab\": [12, \"\\n\\u00e9\\q\"]}"), 3),
              "{\"aa\": [99, \"\\n\\u99a9\\a\"]}");
    // 1,000 units failing at 500: 120 head pieces, the region 460..519.
    const std::string long_text(1000, 'x');
    // The region runs from 40 units before the failure to 19 after it, 60 in all, and a row of
    // dots marks what is left out on either side.
    const std::string shape = globals::json::text_shape(WStr::from_latin1(long_text), 500);
    EXPECT_EQ(shape, std::string(120, 'a') + "..." + std::string(60, 'a') + "...");
    EXPECT_EQ(globals::json::text_shape(WStr::from_latin1(""), 0), "");
}

// One warning per failed parse, never quoting the text: a text already
// reported stays silent, three a minute, then a count of those left out.
TEST(JsonLog, FailuresAreRateLimitedAndShowOnlyTheShape) {
    with_machine([](Avm2& m) {
        pennon_platform::ManualClock clock;
        clock.advance(std::chrono::seconds(61));
        swf_test::LogCapture log;
        // Goes through the native function, which turns a failure into error 1132, where
        // json_parse_text hands the failure itself back. Every text given here has to be a bad
        // one.
        const auto parse = [&](std::string_view t) {
            const Value args[] = {Value::string(text(m, t)), Value::null()};
            auto r = globals::json_parse_core()(m.cx, Value::undefined(), std::span<const Value>(args));
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code(), 1132u);
        };
        // Keeps only the lines of the JSON target, so messages from elsewhere in the machine do
        // not change the counts.
        const auto warnings = [&] {
            std::vector<std::string> out;
            for (const auto& l : log.lines())
                if (l.target == "pennon_core::avm2::globals::json") out.push_back(l.message);
            return out;
        };
        // Four times the same text gives one line. The word starts at unit 11, after the brace,
        // the eight units of the quoted key, the colon and the blank.
        for (int i = 0; i < 4; ++i) parse("{\"secret\": tru}");
        ASSERT_EQ(warnings().size(), 1u);
        EXPECT_EQ(warnings()[0],
                  "AS3 JSON.parse failed: unknown word at code unit 11 of 15 (a letter) (0 other failures not logged "
                  "since the last line), the text's shape: {\"aaaaaa\": aaa}");
        // Four different texts in a new minute: three lines.
        clock.advance(std::chrono::seconds(61));
        // Three of these are logged, which makes four lines with the earlier one; "[4," is over
        // the limit and is only counted.
        for (const char* t : {"[1,", "[2,", "[3,", "[4,"}) parse(t);
        EXPECT_EQ(warnings().size(), 4u);
        clock.advance(std::chrono::seconds(61));
        // The count of failures left out travels with the next line that is let through, here the
        // single "[4,".
        parse("[5,");
        ASSERT_EQ(warnings().size(), 5u);
        EXPECT_NE(warnings()[4].find("(1 other failures not logged since the last line)"), std::string::npos)
            << warnings()[4];
    });
}

}  // namespace

}  // namespace json_test
