// Error messages from templates, and the error record's states and texts.
#include <gtest/gtest.h>

#include "core/avm2/error.hpp"
#include "machine_fixture.hpp"
#include "wstr/format.hpp"

namespace error_test {

using namespace pennon_core::avm2;

namespace {

// A placeholder is % followed by a digit from 1 up. Without a matching argument the digit is
// dropped and the % stays, as in the second row. %0, %z and a final % are copied unchanged; in %%1
// the first % is plain text and the rest becomes the argument.
TEST(ErrorMessage, Placeholders) {
    struct Case {
        const char* tmpl;
        std::vector<const char*> args;
        const char* expect;
    };
    const Case cases[] = {
        {"Property %1 not found on %2 and there is no default value.",
         {"x", "Foo"},
         "Error #1069: Property x not found on Foo and there is no default value."},
        {"Property %1 not found on %2 and there is no default value.",
         {"x"},
         "Error #1069: Property x not found on % and there is no default value."},
        {"ends in %", {}, "Error #1069: ends in %"},
        {"100%0 and %z", {"a"}, "Error #1069: 100%0 and %z"},
        {"%%1", {"a"}, "Error #1069: %a"},
        {"%1%1%3", {"a", "b"}, "Error #1069: aa%"},
        {"", {"a"}, "Error #1069: "},
    };
    for (const Case& c : cases) {
        std::vector<WStr> args;
        for (const char* a : c.args) args.push_back(WStr::from_latin1(a));
        const WString out = format_error_message_internal(1069, WStr::from_latin1(c.tmpl), args);
        EXPECT_EQ(fmt::format("{}", out.as_wstr()), c.expect) << c.tmpl;
    }
}

TEST(ErrorMessage, TableAndFallback) {
    // The table is shared state that outlives the test, so the last line puts the common test
    // table back for whichever test runs next.
    set_error_message_table(nullptr);
    EXPECT_EQ(fmt::format("{}", error_message(1034, {}).as_wstr()), "Error #1034");
    set_error_message_table([](uint32_t code) -> std::optional<std::string_view> {
        if (code == 1034) return "Type Coercion failed: cannot convert %1 to %2.";
        return std::nullopt;
    });
    const WStr args[] = {WStr::from_latin1("String"), WStr::from_latin1("Number")};
    EXPECT_EQ(fmt::format("{}", error_message(1034, args).as_wstr()),
              "Error #1034: Type Coercion failed: cannot convert String to Number.");
    // A code the table does not know gives just its number, and the arguments are ignored.
    EXPECT_EQ(fmt::format("{}", error_message(1, args).as_wstr()), "Error #1");
    set_error_message_table(&avm2_test::test_messages);
}

TEST(ErrorRecord, StatesAndTexts) {
    const Error host = Error::host("A script in this movie has taken too long to execute and has been terminated.");
    EXPECT_FALSE(host.is_script());
    EXPECT_EQ(host.debug(),
              "HostError(\"A script in this movie has taken too long to execute and has been terminated.\")");
    const Error v = Error::from_value(Value::integer(3));
    EXPECT_TRUE(v.is_script());
    EXPECT_EQ(v.debug(), "AvmError");
    EXPECT_EQ(v.value().debug(), "Integer(3)");
    // Installed here again so that the texts below do not depend on which tests ran earlier.
    set_error_message_table(&avm2_test::test_messages);
    const Error r = Error::make(ErrorClass::VerifyError, 1103, {WStr::from_latin1("a.b::C")});
    EXPECT_EQ(r.debug(), "AvmError");
    EXPECT_EQ(r.code(), 1103u);
    EXPECT_EQ(r.text(), "VerifyError: Error #1103: Class a.b::C cannot extend final base class.");
    // Checked at compile time: a Result<Value> larger than 24 bytes stops the build.
    static_assert(sizeof(Result<Value>) <= 24);
}

}  // namespace

}  // namespace error_test
