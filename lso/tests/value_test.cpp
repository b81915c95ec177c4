/*
 * Pins down what equality between AMF values means and the exact diagnostic text that to_string
 * produces. Both tests build values directly, without a reader or writer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lso/tests/support.hpp"

namespace value_test {

using namespace lso_codec;
using namespace lso_test;

TEST(AmfValue, StructuralEquality) {
    // Gives the objects the same invalid id and no class, so that a difference can come only from
    // the members. Every child is a separate allocation, so equal rows prove that content is
    // compared, not addresses.
    auto obj = [](std::vector<std::pair<std::string, Shared>> members) {
        std::vector<Element> es;
        for (auto& [n, v] : members) es.push_back(Element{n, v});
        return Value{val::Object{ObjectId::INVALID, std::move(es), nullptr}};
    };
    struct Case {
        const char* what;
        Value a, b;
        bool equal;
    };
    // Doubles follow the numeric ==, so NaN differs from itself and 0 equals -0. A zone of 0 is
    // not the same as no zone, and member order counts.
    const Case cases[] = {
        {"NaN", Value{val::Number{NAN}}, Value{val::Number{NAN}}, false},
        {"0 and -0", Value{val::Number{0.0}}, Value{val::Number{-0.0}}, true},
        {"date with and without zone", Value{val::Date{5.0, 0}}, Value{val::Date{5.0, std::nullopt}}, false},
        {"same members", obj({{"a", num(1)}, {"b", str("x")}}), obj({{"a", num(1)}, {"b", str("x")}}), true},
        {"members reordered", obj({{"a", num(1)}, {"b", str("x")}}), obj({{"b", str("x")}, {"a", num(1)}}), false},
        {"different kinds", Value{val::Null{}}, Value{val::Undefined{}}, false},
        {"integer and number", Value{val::Integer{1}}, Value{val::Number{1.0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the outcome with the expected flag, so rows that should differ are tested as
        // strictly as rows that should match.
        EXPECT_EQ(c.a == c.b, c.equal);
    }
}

TEST(AmfValue, DiagnosticText) {
    auto def =
        std::make_shared<const ClassDefinition>(ClassDefinition{"Point", Attributes{}.set(Attribute::Dynamic), {"x"}});
    // The exact text covers nesting, an id, an attribute list and a present class definition,
    // which prints inside Some(...).
    Value v{val::Object{ObjectId{3}, {Element{"x", integer(1)}}, def}};
    EXPECT_EQ(to_string(v),
              "Object(ObjectId(3), [Element { name: \"x\", value: Integer(1) }], Some(ClassDefinition { name: "
              "\"Point\", attributes: [Dynamic], static_properties: [\"x\"] }))");
    EXPECT_EQ(to_string(Value{val::Null{}}), "Null");
    EXPECT_EQ(to_string(Value{val::Date{1.5, std::nullopt}}), "Date(1.5, None)");
}

}  // namespace value_test
