// The loader oracles themselves: the malformed-ABC table holds distinct cases
// whose texts are the makers' texts, and whose bytes fail where they say; the
// trait model's counts agree with counts worked out by hand from the trait
// rules for classes that show each rule.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/error_makers.hpp"
#include "core/avm2/error_messages.hpp"
#include "malformed_abc.hpp"
#include "oracle_counts.hpp"
#include "swf/avm2/read.hpp"
#include "well_formed_abc.hpp"

namespace oracles_test {

using namespace pennon_core::avm2;

namespace {

std::optional<ErrorClass> error_class_from_name(std::string_view name) {
    for (int i = 0; i <= static_cast<int>(ErrorClass::VerifyError); ++i)
        if (error_class_name(static_cast<ErrorClass>(i)) == name) return static_cast<ErrorClass>(i);
    return std::nullopt;
}

TEST(MalformedAbcTable, CasesAreDistinctAndTheirTextsAreTheTable) {
    set_error_message_table(&error_message_text);
    const auto cases = avm2_test::malformed_abc_cases();
    EXPECT_GE(cases.size(), 20u);
    std::set<std::string_view> names;
    std::set<std::vector<uint8_t>> bytes;
    // The reader alone refuses these; every other case parses and fails while loading.
    const std::set<std::string_view> parse_failures = {
        "truncated_header",   "truncated_in_pools",     "truncated_in_bodies",  "invalid_multiname_kind",
        "invalid_trait_kind", "body_of_missing_method", "duplicate_method_body"};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_TRUE(names.insert(c.name).second);
        EXPECT_TRUE(bytes.insert(c.abc).second);
        // The message is the table's template for the number behind its prefix.
        const auto tmpl = error_message_text(c.code);
        ASSERT_TRUE(tmpl.has_value());
        const std::string prefix = "Error #" + std::to_string(c.code) + ": ";
        EXPECT_EQ(c.message.substr(0, prefix.size()), prefix);
        if (tmpl->find('%') == std::string_view::npos) {
            const auto cls = error_class_from_name(c.error_class);
            ASSERT_TRUE(cls.has_value()) << c.error_class;
            EXPECT_EQ(c.message, fmt::format("{}", make_error_no_args(c.code, *cls).message()));
        }
        swf::avm2::read::Reader r(c.abc);
        EXPECT_EQ(!r.read().has_value(), parse_failures.contains(c.name));
    }
    for (std::string_view p : parse_failures) EXPECT_TRUE(names.contains(p)) << p;
}

const avm2_test::ClassCounts* find(const std::vector<avm2_test::ClassCounts>& all, std::string_view name) {
    for (const auto& c : all)
        if (c.name == name) return &c;
    return nullptr;
}

struct Expected {
    std::string_view name;
    uint32_t instance_slots, instance_disp_ids, class_slots, class_disp_ids;
};

void expect_counts(const std::string& file, std::initializer_list<Expected> expected, size_t classes) {
    std::string error;
    const auto counts = avm2_test::read_class_counts(avm2_test::oracle_dir() + "/" + file, &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(counts.size(), classes);
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.name));
        const auto* c = find(counts, e.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->instance_slots, e.instance_slots);
        EXPECT_EQ(c->instance_disp_ids, e.instance_disp_ids);
        EXPECT_EQ(c->class_slots, e.class_slots);
        EXPECT_EQ(c->class_disp_ids, e.class_disp_ids);
    }
}

TEST(TraitModel, BuiltinCountsByHand) {
    expect_counts("builtin.counts",
                  {
                      // Three instance methods; the class side: `length` and
                      // _isPrototypeInitialized, and _setPropertyIsEnumerable,
                      // _toString and init over Class's four methods.
                      {"Object", 0, 3, 2, 7},
                      // Object's three and the prototype getter.
                      {"Class", 0, 4, 0, 4},
                      // message, name, _errorID; errorID and getStackTrace over
                      // Object's three; class side: length, getErrorMessage,
                      // throwError, initCustomPrototype.
                      {"Error", 3, 5, 1, 7},
                      // Inherits all of Error's, adds nothing but its own static length.
                      {"TypeError", 3, 5, 1, 4},
                      // An interface has no superclass: its five methods alone.
                      {"flash.events::IEventDispatcher", 0, 5, 0, 4},
                  },
                  builtin::kClassCount);
}

TEST(TraitModel, HaxeCountsByHand) {
    expect_counts("small.counts",
                  {
                      // Two methods of the interface.
                      {"Shape", 0, 2, 0, 4},
                      // id, label; area, name, get_size, set_size over Object's three;
                      // class side: created, count.
                      {"Base", 2, 7, 1, 5},
                      // Overrides keep their ids; r is a new slot.
                      {"Circle", 3, 7, 0, 4},
                      {"Square", 4, 7, 0, 4},
                  },
                  16);
}

TEST(WellFormedAbcTable, CasesParseAndNameEveryClass) {
    const auto cases = avm2_test::well_formed_abc_cases();
    std::set<std::string_view> names;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_TRUE(names.insert(c.name).second);
        swf::avm2::read::Reader r(c.abc);
        const auto abc = r.read();
        ASSERT_TRUE(abc.has_value());
        EXPECT_EQ(abc->instances.size(), c.classes.size());
    }
}

}  // namespace

}  // namespace oracles_test
