// The property operations that differ by kind: deleting an element makes an
// Array hole and leaves a Vector's element, enumerability of positions and
// of a Namespace's two names, and the keys names become.
#include <gtest/gtest.h>

#include "core/avm2/array_object.hpp"
#include "core/avm2/namespace_object.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/vector_object.hpp"
#include "machine_fixture.hpp"

namespace property_ops_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::with_machine;

// The name is public with an empty URI, as plain script names are. Digits such as "0" go in as
// ordinary text, so the property operation itself has to recognise them as a position.
Multiname name_of(Avm2& m, const char* s) {
    const Namespace ns = Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions);
    return Multiname::plain(ns, m.cx.strings.intern_wstr(WStr::from_latin1(s)));
}

AvmString text(Avm2& m, const char* s) { return AvmString::make(m.cx.mc(), WStr::from_latin1(s)); }

TEST(PropertyOps, DeleteByKind) {
    with_machine([](Avm2& m) {
        const Object a = new_array(m, {Value::integer(1), Value::integer(2), Value::integer(3)});
        EXPECT_TRUE(delete_property(m.cx.mc(), a, name_of(m, "0")));
        {
            // The block ends this borrow before the later calls change the array.
            const auto s = array_data(a).array.borrow();
            // Deleting position 0 of three keeps the length at 3 and empties the slot, so two
            // values remain occupied.
            EXPECT_EQ(s->length(), 3u);
            EXPECT_FALSE(s->get(0));
            EXPECT_EQ(s->occupied_count(), 2u);
        }
        // An absent dynamic property is deleted "successfully".
        EXPECT_TRUE(delete_property(m.cx.mc(), a, name_of(m, "nothing")));
        // 4294967295 is no element: a dynamic property of that name goes.
        ASSERT_TRUE(set_property_value(m, Value::object(a), name_of(m, "4294967295"), Value::integer(9)));
        // The largest array index is 4294967294, one less than this name, so the value 9 was
        // stored among the dynamic properties and the lookup below must no longer find it.
        EXPECT_TRUE(delete_property(m.cx.mc(), a, name_of(m, "4294967295")));
        EXPECT_FALSE(get_own_dynamic_property(a, text(m, "4294967295")));
        // An attribute name deletes nothing.
        Multiname attr = name_of(m, "1");
        // Without this bit the name "1" would address the element 2. With it the delete returns
        // false and slot 1 keeps its value.
        attr.flags.bits |= MultinameFlags::ATTRIBUTE;
        EXPECT_FALSE(delete_property(m.cx.mc(), a, attr));
        EXPECT_TRUE(array_data(a).array.borrow()->get(1));

        auto cls = vector_application(m, m.cx.system_classes.get(SystemClass::Vector), Class());
        ASSERT_TRUE(cls);
        auto v = construct_value(m, Value::object(as_object(*cls)), {});
        ASSERT_TRUE(v);
        // The element goes straight into the storage, so the test does not depend on how script
        // writes to a Vector.
        vector_data_mut(m.cx.mc(), v->as_object()).vector.borrow_mut()->storage.push_back(Value::integer(5));
        // The delete reports success although the element stays, hence the length check that
        // follows.
        EXPECT_TRUE(delete_property(m.cx.mc(), v->as_object(), name_of(m, "0")));
        EXPECT_EQ(vector_data(v->as_object()).vector.borrow()->length(), 1u);
    });
}

TEST(PropertyOps, EnumerabilityByKind) {
    with_machine([](Avm2& m) {
        const Object a = new_array(m, {Value::integer(1), Value::integer(2), Value::integer(3)});
        // Position 0 becomes a hole but still lies below the length 3, so it stays enumerable.
        // Position 3 is past the end, and "00" is not the canonical spelling of an index, so it is
        // looked up as a dynamic name that does not exist.
        array_data_mut(m.cx.mc(), a).array.borrow_mut()->delete_index(0);
        EXPECT_TRUE(property_is_enumerable(a, text(m, "0")));
        EXPECT_TRUE(property_is_enumerable(a, text(m, "2")));
        EXPECT_FALSE(property_is_enumerable(a, text(m, "3")));
        EXPECT_FALSE(property_is_enumerable(a, text(m, "00")));
        // A dynamic property is enumerable as soon as it is set, with no further call.
        ASSERT_TRUE(set_property_value(m, Value::object(a), name_of(m, "x"), Value::integer(9)));
        EXPECT_TRUE(property_is_enumerable(a, text(m, "x")));

        const Object ns = namespace_object_from_namespace(
            m.cx, Namespace::make_public(m.cx.mc(), m.cx.strings.intern_wstr(WStr::from_latin1("urn:a")),
                                         ApiVersion::AllVersions));
        // Neither name was set on the object; both are enumerable because of its kind.
        EXPECT_TRUE(property_is_enumerable(ns, text(m, "prefix")));
        EXPECT_TRUE(property_is_enumerable(ns, text(m, "uri")));
        EXPECT_FALSE(property_is_enumerable(ns, text(m, "other")));
    });
}

}  // namespace

}  // namespace property_ops_test
