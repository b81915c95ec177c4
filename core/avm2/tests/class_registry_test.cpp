// The class registry's lists: which name fills which entry, in registration
// order, and the message table's rows.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/avm2/class_registry.hpp"
#include "core/avm2/error_makers.hpp"
#include "core/avm2/error_messages.hpp"

namespace class_registry_test {

using namespace pennon_core::avm2;

namespace {

// An empty package gives the bare name, so a top-level class reads "ArgumentError" with no leading
// "::", while a packaged one reads "flash.geom::Point".
std::string qualified(SystemClassName n) {
    return n.package.empty() ? std::string(n.name) : std::string(n.package) + "::" + std::string(n.name);
}

TEST(ClassRegistry, EntriesInRegistrationOrder) {
    const auto builtin = builtin_system_classes();
    const auto native = native_system_classes();
    ASSERT_EQ(builtin.size(), 24u);  // 22 top-level classes, Vector, Vector.<*>
    ASSERT_EQ(native.size(), 96u);
    EXPECT_EQ(qualified(system_class_name(builtin.front())), "ArgumentError");
    // Index 21 is the last of the 22 top-level classes (0 to 21), so this pins the boundary after
    // which the two vector entries follow.
    EXPECT_EQ(qualified(system_class_name(builtin[21])), "XMLList");
    EXPECT_EQ(qualified(system_class_name(SystemClass::Vector)), "__AS3__.vec::Vector");
    EXPECT_EQ(qualified(system_class_name(SystemClass::VectorObject)), "__AS3__.vec::Vector$object");
    EXPECT_EQ(qualified(system_class_name(native.front())), "Date");
    // This looks a class up by enumerator instead of by list position, so it still holds if
    // entries are added before it, unlike the front, back and index checks.
    EXPECT_EQ(qualified(system_class_name(SystemClass::flash_geom_Point)), "flash.geom::Point");
    EXPECT_EQ(qualified(system_class_name(native.back())), "flash.events::SampleDataEvent");
    EXPECT_EQ(qualified(system_class_def_name(SystemClassDef::flash_ui_ContextMenuItem)), "flash.ui::ContextMenuItem");
    EXPECT_EQ(kSystemClassDefCount, 21u);
    // Each name once among the class objects.
    std::set<std::string> names;
    // The cast turns each number below the count into an enumerator, so the enumerators must run
    // from 0 without gaps. The insert reports false for a name already in the set; comparing
    // qualified names lets two packages share a simple name.
    for (uint32_t i = 0; i < kSystemClassCount; ++i)
        EXPECT_TRUE(names.insert(qualified(system_class_name(static_cast<SystemClass>(i)))).second);
    const auto vectors = vector_specialisations();
    // The size is asserted, not merely expected, because the lines below index up to entry 3.
    ASSERT_EQ(vectors.size(), 4u);
    EXPECT_EQ(vectors[0].display_name, "Vector.<Number>");
    EXPECT_EQ(vectors[3].library_name, "Vector$object");
    EXPECT_EQ(vectors[3].parameter, "");
}

TEST(ErrorMessages, TableRows) {
    EXPECT_EQ(error_message_text(1000), "The system is out of memory.");
    EXPECT_EQ(error_message_text(1002),
              "Number.toPrecision has a range of 1 to 21. Number.toFixed and Number.toExponential have a range of 0 "
              "to 20. Specified value is not within expected range.");
    EXPECT_EQ(error_message_text(1069), error_message_text(1081));
    // These lie just below and just above the scanned range, in a gap inside it, and at both ends
    // of the 32-bit range. Each must give an empty result, not a neighbour's text.
    for (uint32_t missing : {999u, 1036u, 3808u, 0u, 0xFFFFFFFFu}) EXPECT_FALSE(error_message_text(missing)) << missing;
    // Templates are one ASCII line and use "%" only before a digit.
    for (uint32_t code = 1000; code <= 3807; ++code) {
        const auto t = error_message_text(code);
        // The codes are not contiguous, so a gap is skipped here and is no failure.
        if (!t) continue;
        for (size_t i = 0; i < t->size(); ++i) {
            const char c = (*t)[i];
            // Both bounds matter for bytes above 0x7F: they are negative where char is signed and
            // fail the lower bound, and large where it is unsigned and fail the upper one.
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << code;
            if (c == '%') {
                // The length test comes first so that a "%" at the very end fails the check
                // without reading past the text. Placeholders count from 1, so "%0" and "%%" are
                // refused too.
                EXPECT_TRUE(i + 1 < t->size() && (*t)[i + 1] >= '1' && (*t)[i + 1] <= '9') << code;
            }
        }
    }
}

TEST(ErrorMakers, MessagesOfLoading) {
    // The table has to be installed before the array below, because its initialisers already call
    // the makers.
    set_error_message_table(&error_message_text);
    const auto wide = [](const char* s) { return pennon_wstr::WStr::from_latin1(s); };
    // The flag of 1014 chooses between VerifyError and ReferenceError for the same code. 1032
    // prints its second argument plus one (10 becomes 11), while 1027 and 1060 print theirs
    // unchanged. 1033 and 1059 take no arguments, and their texts keep the gap where a value would
    // stand.
    const struct {
        Error made;
        ErrorClass cls;
        uint32_t code;
        std::string_view message;
    } cases[] = {
        {make_error_1014(true, wide("flash.display::Nope")), ErrorClass::VerifyError, 1014,
         "Error #1014: Class flash.display::Nope could not be found."},
        {make_error_1014(false, wide("Nope")), ErrorClass::ReferenceError, 1014,
         "Error #1014: Class Nope could not be found."},
        {make_error_1027(7, 5), ErrorClass::VerifyError, 1027, "Error #1027: Method_info 7 exceeds method_count=5."},
        {make_error_1032(10, 10), ErrorClass::VerifyError, 1032, "Error #1032: Cpool index 10 is out of range 11."},
        {make_error_1033(), ErrorClass::VerifyError, 1033, "Error #1033: Cpool entry  is wrong type."},
        {make_error_1053(wide("f"), wide("B")), ErrorClass::VerifyError, 1053,
         "Error #1053: Illegal override of f in B."},
        {make_error_1059(), ErrorClass::VerifyError, 1059, "Error #1059: ClassInfo- is referenced before definition."},
        {make_error_1060(3, 2), ErrorClass::VerifyError, 1060, "Error #1060: ClassInfo 3 exceeds class_count=2."},
        {make_error_1103(wide("B")), ErrorClass::VerifyError, 1103,
         "Error #1103: Class B cannot extend final base class."},
        {make_error_1110(wide("B"), wide("I")), ErrorClass::VerifyError, 1110, "Error #1110: B cannot extend I."},
        {make_error_1111(wide("B"), wide("A")), ErrorClass::VerifyError, 1111, "Error #1111: B cannot implement A."},
        {make_error_no_args(1079, ErrorClass::VerifyError), ErrorClass::VerifyError, 1079,
         "Error #1079: Native methods are not allowed in loaded code."},
        {make_error_no_args(1107, ErrorClass::VerifyError), ErrorClass::VerifyError, 1107,
         "Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
        {make_error_no_args(1080, ErrorClass::TypeError), ErrorClass::TypeError, 1080,
         "Error #1080: Illegal value for namespace."},
    };
    for (const auto& c : cases) {
        // The state is asserted first, so an error that was not raised ends the test before its
        // class, code and message are read.
        ASSERT_EQ(c.made.state(), Error::State::Raised);
        EXPECT_EQ(c.made.error_class(), c.cls);
        EXPECT_EQ(c.made.code(), c.code);
        EXPECT_EQ(fmt::format("{}", c.made.message()), c.message);
    }
}

}  // namespace

}  // namespace class_registry_test
