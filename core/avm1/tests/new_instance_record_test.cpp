// The record `new` makes before the body runs, when its map is given both
// entries in the room inside it at once, against the one made by the
// general steps (start_with_proto_and after a reservation), which a
// constructor whose instances outgrew that room takes: the same entries,
// places kept, counts and name filter, and the same after further changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm1/new_instance.hpp"
#include "fixture.hpp"

namespace new_instance_record_test {

using namespace avm1_test;

namespace {

using Map = PropertyMap<Property>;

// What a later step may ask the map: names it holds, other spellings,
// the names it keeps places for, and names it never held.
const char* const kProbes[] = {"__proto__",   "__PROTO__", "__constructor__", "__Constructor__",
                               "constructor", "length",    "__resolve",       "x",
                               "y",           "m",         "prototype",       "0"};

void expect_same(Env& env, const Map& fast, const Map& general, const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(fast.len(), general.len());
    ASSERT_EQ(fast.slot_count(), general.slot_count());
    for (uint32_t i = 0; i < fast.slot_count(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(fast.live(i), general.live(i));
        if (!fast.live(i)) continue;
        EXPECT_EQ(utf8(fast.name(i)), utf8(general.name(i)));
        EXPECT_EQ(fast.name(i).repr().get(), general.name(i).repr().get());
        const Property& f = fast.value(i);
        const Property& g = general.value(i);
        EXPECT_EQ(f.attributes, g.attributes);
        EXPECT_EQ(f.getter, g.getter);
        EXPECT_EQ(f.setter, g.setter);
        EXPECT_TRUE(f.value == g.value);
        // The entries `new` made took their ids in the same order (the two
        // records' first ids differ; later ones the stores took in turn).
        if (i < 2) {
            EXPECT_EQ(f.id - fast.value(0).id, g.id - general.value(0).id);
        }
    }
    EXPECT_EQ(fast.known_proto(), general.known_proto());
    EXPECT_EQ(fast.additions(), general.additions());
    EXPECT_EQ(fast.named_additions(), general.named_additions());
    EXPECT_EQ(fast.observed(), general.observed());
    EXPECT_EQ(fast.may_hold_hashed_elements(), general.may_hold_hashed_elements());
    for (const char* probe : kProbes) {
        SCOPED_TRACE(probe);
        const AvmString n = env.str(probe);
        const uint64_t hash = name_hash(n);
        EXPECT_EQ(fast.may_hold(hash), general.may_hold(hash));
        for (const bool exact : {true, false}) {
            EXPECT_EQ(fast.find_hashed(n, hash, exact), general.find_hashed(n, hash, exact));
            EXPECT_EQ(fast.find_length(n, hash, exact), general.find_length(n, hash, exact));
        }
    }
}

struct Case {
    const char* what;
    // The constructor's prototype: an object, or a number.
    bool object_prototype;
    // The members the body then stores, one by one.
    std::vector<const char*> members;
};

const Case kCases[] = {
    {"no member", true, {}},
    {"members filling the room", true, {"x", "y", "m"}},
    {"members past the room", true, {"x", "y", "m", "a", "b", "c", "d", "e"}},
    {"a number for a prototype", false, {"x"}},
    {"names whose places the map keeps", true, {"length", "__resolve", "0", "__proto__"}},
};

TEST(Avm1NewInstanceRecord, RoomMadeAtOnceAgainstTheGeneralSteps) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        with_env([&](Env& env) {
            Activation a = env.act(8);
            const Object proto = env.plain();
            const Object callee =
                FunctionObject::build(env.mc, FunctionData::of_native(empty_native), std::nullopt, proto);
            if (!k.object_prototype) {
                ASSERT_TRUE(callee.set(env.str("prototype"), Value::number(5), a));
            }
            const FunctionData& d = *callee.ptr()->native.function();
            // Instances of the last new held few entries: the room inside the
            // map; or past it, the general steps.
            FunctionObject::note_instance(d, 4);
            const Object fast = FunctionObject::new_instance(callee, d, a);
            FunctionObject::note_instance(d, 32);
            const Object general = FunctionObject::new_instance(callee, d, a);
            expect_same(env, fast.ptr()->properties, general.ptr()->properties, "made");
            for (const char* m : k.members) {
                const AvmString name = env.str(m);
                for (const Object o : {fast, general}) ASSERT_TRUE(o.set(name, Value::number(1), a));
                expect_same(env, fast.ptr()->properties, general.ptr()->properties, std::string("after ") + m);
            }
            for (const Object o : {fast, general}) o.delete_property(a, env.str("__constructor__"));
            expect_same(env, fast.ptr()->properties, general.ptr()->properties, "after a delete");
        });
    }
}

}  // namespace

}  // namespace new_instance_record_test
