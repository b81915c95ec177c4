// The object: the prototype chain and its limits, getters, setters,
// watchers, attributes and visibility, deletion, payloads, instanceof.
#include <gtest/gtest.h>

#include "fixture.hpp"

namespace object_test {

using namespace avm1_test;

namespace {

using pennon_wstr::WStr;
WStr w(const char* s) { return WStr::from_latin1(s); }

// Natives used as getters, setters and watchers; they keep what they saw in
// the this object's "seen".
Result<Value> getter_42(Activation&, Object, std::span<const Value>) { return Value::number(42); }
Result<Value> getter_throws(Activation&, Object, std::span<const Value>) {
    return std::unexpected(Error::thrown_value(Value::number(7)));
}
Result<Value> getter_property_limit(Activation&, Object, std::span<const Value>) {
    return std::unexpected(Error::property_recursion_limit());
}
Result<Value> getter_timeout(Activation&, Object, std::span<const Value>) {
    return std::unexpected(Error::execution_timeout());
}
Result<Value> setter_records(Activation& a, Object this_obj, std::span<const Value> args) {
    this_obj.define_value(a.gc(), AvmString::new_utf8(a.gc(), "seen"), args.empty() ? Value() : args[0], 0);
    return Value();
}
Result<Value> watcher_gives_5(Activation&, Object, std::span<const Value>) { return Value::number(5); }
Result<Value> watcher_throws(Activation&, Object, std::span<const Value>) {
    return std::unexpected(Error::thrown_value(Value::number(1)));
}

TEST(Object, PrototypeChainReadsAndLimit) {
    with_env([](Env& env) {
        auto a = env.act(8);
        // A chain of 255 objects: the last one answers at depth 254.
        Object top = env.plain();
        top.define_value(env.mc, env.str("deep"), Value::number(1), 0);
        Object cur = top;
        for (int i = 0; i < 254; ++i) cur = env.plain(Value::object(cur));
        auto r = cur.get(env.str("deep"), a);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->get_number(), 1);
        // One more level fails with the prototype recursion error.
        Object over = env.plain(Value::object(cur));
        auto e = over.get(env.str("deep"), a);
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error().to_string(), "Prototype recursion limit has been exceeded");
        // A cyclic chain fails the same way instead of looping.
        Object x = env.plain();
        Object y = env.plain(Value::object(x));
        x.define_value(env.mc, env.str("__proto__"), Value::object(y), 0);
        EXPECT_FALSE(x.get(env.str("missing"), a));
        EXPECT_FALSE(x.is_prototype_of(a, env.plain()));
        EXPECT_FALSE(x.has_property(a, w("missing")));
    });
}

TEST(Object, GetterOutcomes) {
    with_env([](Env& env) {
        auto a = env.act(8);
        Object o = env.plain();
        o.add_property(env.mc, env.str("g"), env.native(getter_42), std::nullopt, 0);
        o.add_property(env.mc, env.str("t"), env.native(getter_throws), std::nullopt, 0);
        o.add_property(env.mc, env.str("p"), env.native(getter_property_limit), std::nullopt, 0);
        o.add_property(env.mc, env.str("o"), env.native(getter_timeout), std::nullopt, 0);
        EXPECT_EQ(o.get(env.str("g"), a)->get_number(), 42);
        auto t = o.get(env.str("t"), a);
        ASSERT_FALSE(t);
        EXPECT_EQ(t.error().thrown().get_number(), 7);
        // The property recursion error reads as the stored value; a timeout as Undefined.
        o.set_data(env.str("p"), Value::number(3), env.mc, 8);
        EXPECT_EQ(o.get(env.str("p"), a)->get_number(), 3);
        EXPECT_TRUE(o.get(env.str("o"), a)->is_undefined());
        // Raw reads never call the getter.
        EXPECT_TRUE(o.get_data(w("g"), 8)->is_undefined());
        EXPECT_TRUE(o.peek(w("g"), 8) == std::nullopt);
    });
}

TEST(Object, AssignmentWithSettersWatchersAndAttributes) {
    with_env([](Env& env) {
        auto a = env.act(8);
        Object proto = env.plain();
        proto.add_property(env.mc, env.str("only_get"), env.native(getter_42), std::nullopt, 0);
        proto.add_property(env.mc, env.str("s"), env.native(getter_42), env.native(setter_records), 0);
        Object o = env.plain(Value::object(proto));
        // A getter without setter on the prototype: nothing changes.
        ASSERT_TRUE(o.set(env.str("only_get"), Value::number(1), a));
        EXPECT_FALSE(o.has_own_property(a, w("only_get")));
        // A setter on the prototype gets the value; nothing is stored on o.
        ASSERT_TRUE(o.set(env.str("s"), Value::number(9), a));
        EXPECT_EQ(o.get_data(w("seen"), 8)->get_number(), 9);
        EXPECT_FALSE(o.has_own_property(a, w("s")));
        // A watcher's result is what is stored.
        o.watch(a, env.str("x"), env.native(watcher_gives_5), Value());
        ASSERT_TRUE(o.set(env.str("x"), Value::number(3), a));
        EXPECT_EQ(o.get_data(w("x"), 8)->get_number(), 5);
        // A throwing watcher stores Undefined and reports after storing.
        o.watch(a, env.str("y"), env.native(watcher_throws), Value());
        auto r = o.set(env.str("y"), Value::number(3), a);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().is(Error::Kind::ThrownValue));
        EXPECT_TRUE(o.get_data(w("y"), 8)->is_undefined());
        // READ_ONLY stays; assignment clears version bits.
        o.define_value(env.mc, env.str("ro"), Value::number(1), attr::READ_ONLY);
        ASSERT_TRUE(o.set(env.str("ro"), Value::number(2), a));
        EXPECT_EQ(o.get_data(w("ro"), 8)->get_number(), 1);
        o.define_value(env.mc, env.str("v7"), Value::number(1), attr::VERSION_7 | attr::DONT_ENUM);
        auto six = env.act(6);
        EXPECT_TRUE(o.get(env.str("v7"), six)->is_undefined());
        EXPECT_EQ(o.get(env.str("v7"), a)->get_number(), 1);
        ASSERT_TRUE(o.set(env.str("v7"), Value::number(2), six));
        EXPECT_EQ(o.get(env.str("v7"), six)->get_number(), 2);
        EXPECT_FALSE(o.is_property_enumerable(8, w("v7")));
    });
}

TEST(Object, VisibilityMasks) {
    struct Case {
        uint16_t bits;
        uint8_t version;
        bool hidden;
    };
    const Case cases[] = {
        {attr::VERSION_7, 7, false},
        {attr::VERSION_7, 6, true},
        {attr::IGNORE_IN_6, 5, false},
        {attr::IGNORE_IN_6, 7, false},
        {attr::IGNORE_IN_6, 6, true},
        {attr::IGNORE_IN_6, 4, true},
        {attr::VERSION_6, 5, true},
        {attr::VERSION_6, 6, false},
        {attr::VERSION_10, 9, true},
        {attr::VERSION_10, 10, false},
        {0x7fff, 10, false},
        {0x8, 4, true},
        {0x8, 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_hidden(c.bits, c.version), c.hidden) << c.bits << " v" << int(c.version);
}

TEST(Object, CaseRulesAndDeletion) {
    with_env([](Env& env) {
        auto six = env.act(6);
        Object o = env.plain();
        o.define_value(env.mc, env.str("foo"), Value::number(1), 0);
        // define_value compares exactly: a second property.
        o.define_value(env.mc, env.str("FOO"), Value::number(2), 0);
        EXPECT_EQ(o.own_properties(env.mc).size(), 2u);
        Object p = env.plain();
        p.define_value(env.mc, env.str("foo"), Value::number(1), 0);
        ASSERT_TRUE(p.set(env.str("FOO"), Value::number(3), six));
        EXPECT_EQ(p.own_properties(env.mc).size(), 1u);
        EXPECT_EQ(p.get_data(w("foo"), 7)->get_number(), 3);
        // DONT_DELETE stays; a hidden property can be deleted.
        p.define_value(env.mc, env.str("keep"), Value::number(1), attr::DONT_DELETE);
        p.define_value(env.mc, env.str("hid"), Value::number(1), attr::VERSION_8);
        EXPECT_FALSE(p.delete_property(six, w("keep")));
        EXPECT_TRUE(p.delete_property(six, w("HID")));
        EXPECT_FALSE(p.has_own_property(six, w("hid")));
    });
}

TEST(Object, SetNative) {
    with_env([](Env& env) {
        Object o = env.plain();
        const auto sound = NativeObject::with_handle(NativeObject::Kind::Sound, {});
        EXPECT_TRUE(o.set_native(env.mc, sound));
        EXPECT_FALSE(o.set_native(env.mc, sound));
        EXPECT_FALSE(o.set_native(env.mc, NativeObject::with_handle(NativeObject::Kind::BitmapData, {})));
        EXPECT_EQ(o.native().kind, NativeObject::Kind::Sound);
        Object s = Object::new_impl(env.mc, std::nullopt, NativeObject::stage());
        EXPECT_TRUE(s.set_native(env.mc, NativeObject::number(1)));
    });
}

TEST(Object, InstanceOfVisitsInterfacesOnce) {
    with_env([](Env& env) {
        auto a = env.act(8);
        // A and B implement each other: a cycle of interface lists.
        Object ia = env.plain();
        Object ib = env.plain();
        ia.set_interfaces(env.mc, {ib});
        ib.set_interfaces(env.mc, {ia});
        Object obj = env.plain(Value::object(ia));
        Object other = env.plain();
        EXPECT_FALSE(obj.is_instance_of(a, other));
        EXPECT_TRUE(obj.is_instance_of(a, ib));
        // A diamond 40 levels deep answers without exponential work.
        Object bottom = env.plain();
        Object level = bottom;
        for (int i = 0; i < 40; ++i) {
            Object l = env.plain();
            Object r = env.plain();
            l.set_interfaces(env.mc, {level});
            r.set_interfaces(env.mc, {level});
            Object top = env.plain();
            top.set_interfaces(env.mc, {l, r});
            level = top;
        }
        Object inst = env.plain(Value::object(level));
        EXPECT_FALSE(inst.is_instance_of(a, other));
        EXPECT_TRUE(inst.is_instance_of(a, bottom));
    });
}

TEST(Object, CallMethodAndConstruct) {
    with_env([](Env& env) {
        auto seven = env.act(7);
        auto six = env.act(6);
        Object proto = env.plain();
        Object ctor = FunctionObject::build(env.mc, FunctionData::of_native(empty_native), std::nullopt, proto);
        auto made = FunctionObject::construct(ctor, seven, {});
        ASSERT_TRUE(made && made->is_object());
        EXPECT_TRUE(made->get_object().get_data(w("__constructor__"), 7).has_value());
        EXPECT_FALSE(made->get_object().get_data(w("constructor"), 7).has_value());
        auto r = Value::object(made->get_object()).instance_of(Value::object(ctor), seven);
        ASSERT_TRUE(r);
        EXPECT_TRUE(*r);
        auto made6 = FunctionObject::construct(ctor, six, {});
        EXPECT_TRUE(made6->get_object().get_data(w("constructor"), 6).has_value());
        // A primitive is never an instance.
        EXPECT_FALSE(*Value::number(1).instance_of(Value::object(ctor), seven));
        // A prototype property that is a number becomes the "__proto__".
        ctor.define_value(env.mc, env.str("prototype"), Value::number(3), 0);
        auto odd = FunctionObject::construct(ctor, seven, {});
        EXPECT_EQ(odd->get_object().proto_value().get_number(), 3);
    });
}

TEST(Object, ClipChildrenInEnumerationAndPeek) {
    with_env([](Env& env) {
        auto a = env.act(6);
        Object clip =
            Object::new_impl(env.mc, std::nullopt, NativeObject::with_handle(NativeObject::Kind::MovieClip, {}));
        clip.define_value(env.mc, env.str("own"), Value::number(1), 0);
        Object low = env.plain();
        Object high = env.plain();
        env.host.children = {{env.str("low"), low}, {env.str("high"), high}};
        std::vector<std::string> keys;
        for (auto& k : clip.get_keys(a, false)) keys.push_back(utf8(k));
        // Own properties first, then the children from the highest depth down.
        EXPECT_EQ(keys, (std::vector<std::string>{"own", "high", "low"}));
        auto found = clip.peek(w("HIGH"), 6, &env.host);
        ASSERT_TRUE(found && found->is_object());
        EXPECT_TRUE(found->get_object() == high);
        EXPECT_FALSE(clip.peek(w("HIGH"), 7, &env.host).has_value());
        // A plain object never asks for children.
        EXPECT_FALSE(env.plain().peek(w("high"), 6, &env.host).has_value());
    });
}

Result<Value> returns_this(Activation&, Object this_obj, std::span<const Value>) { return Value::object(this_obj); }

TEST(Object, SuperLookupsAndTheirLimit) {
    with_env([](Env& env) {
        auto a = env.act(8);
        Object p2 = env.plain();
        p2.define_value(env.mc, env.str("f"), Value::object(env.native(returns_this)), 0);
        p2.define_value(env.mc, env.str("where"), env.s("p2"), 0);
        Object p1 = env.plain(Value::object(p2));
        p1.define_value(env.mc, env.str("where"), env.s("p1"), 0);
        Object t = env.plain(Value::object(p1));
        // The super of a method found one level up starts at the level above.
        Object s = Object::new_impl(env.mc, std::nullopt, NativeObject::super_object(t, 1));
        auto start = SuperObjectOps::proto(s.ptr()->native.super_data(), a);
        ASSERT_TRUE(start && start->is_object());
        EXPECT_TRUE(start->get_object() == p2);
        EXPECT_EQ(utf8(s.get(env.str("where"), a)->get_string()), "p2");
        auto called = s.call_method(env.str("f"), {}, a, CallReason::Call);
        ASSERT_TRUE(called && called->is_object());
        EXPECT_TRUE(called->get_object() == t);  // this stays the instance
        // Assigning through super stores nothing.
        ASSERT_TRUE(s.set(env.str("n"), Value::number(1), a));
        EXPECT_FALSE(t.has_own_property(a, w("n")));
        // this.__proto__ = super: the lookup leads back into the super object;
        // it ends with the prototype recursion error instead of recursing.
        Object loop_this = env.plain();
        Object loop_super = Object::new_impl(env.mc, std::nullopt, NativeObject::super_object(loop_this, 1));
        loop_this.define_value(env.mc, env.str("__proto__"), Value::object(loop_super), 0);
        auto r = loop_super.call_method(env.str("f"), {}, a, CallReason::Call);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().is(Error::Kind::PrototypeRecursionLimit));
        auto g = loop_this.get(env.str("g"), a);
        ASSERT_FALSE(g);
        EXPECT_TRUE(g.error().is(Error::Kind::PrototypeRecursionLimit));
    });
}

TEST(Object, AssignmentOrderAcrossWatchersAndSetters) {
    with_env([](Env& env) {
        auto a = env.act(8);
        // A throwing watcher on a name served by a prototype's setter: the
        // setter gets Undefined and the assignment succeeds.
        Object proto = env.plain();
        proto.add_property(env.mc, env.str("s"), env.native(getter_42), env.native(setter_records), 0);
        Object o = env.plain(Value::object(proto));
        o.watch(a, env.str("s"), env.native(watcher_throws), Value());
        o.define_value(env.mc, env.str("seen"), Value::number(-1), 0);
        ASSERT_TRUE(o.set(env.str("s"), Value::number(3), a));
        EXPECT_TRUE(o.get_data(w("seen"), 8)->is_undefined());
        // An own setter gets the watcher's value, which is also stored.
        Object p = env.plain();
        p.add_property(env.mc, env.str("v"), env.native(getter_42), env.native(setter_records), 0);
        p.watch(a, env.str("v"), env.native(watcher_gives_5), Value());
        ASSERT_TRUE(p.set(env.str("v"), Value::number(3), a));
        EXPECT_EQ(p.get_data(w("seen"), 8)->get_number(), 5);
        EXPECT_EQ(p.get_data(w("v"), 8)->get_number(), 5);
        EXPECT_EQ(p.get(env.str("v"), a)->get_number(), 42);
        // READ_ONLY: the setter and watcher still run, the value stays.
        Object r = env.plain();
        r.add_property(env.mc, env.str("ro"), env.native(getter_42), env.native(setter_records), attr::READ_ONLY);
        ASSERT_TRUE(r.set(env.str("ro"), Value::number(8), a));
        EXPECT_EQ(r.get_data(w("seen"), 8)->get_number(), 8);
        EXPECT_TRUE(r.get_data(w("ro"), 8)->is_undefined());
        // An empty name does nothing.
        ASSERT_TRUE(r.set(env.str(""), Value::number(1), a));
        EXPECT_FALSE(r.has_own_property(a, w("")));
    });
}

Result<Value> resolve_echo(Activation&, Object, std::span<const Value> args) {
    return args.empty() ? Value() : args[0];
}

TEST(Object, ResolveFallback) {
    with_env([](Env& env) {
        auto a = env.act(8);
        Object proto = env.plain();
        proto.define_value(env.mc, env.str("__resolve"), Value::object(env.native(resolve_echo)), 0);
        Object o = env.plain(Value::object(proto));
        o.define_value(env.mc, env.str("here"), Value::number(1), 0);
        // A missing name is answered by __resolve with the name; a present one is not.
        EXPECT_EQ(utf8(o.get(env.str("missing"), a)->get_string()), "missing");
        EXPECT_EQ(o.get(env.str("here"), a)->get_number(), 1);
        // Reads without the fallback find nothing.
        EXPECT_FALSE(*o.get_opt(env.str("missing"), a, false));
        // Method calls of the player (special calls) skip it: the result of the
        // fallback is a string, not a function, so an ordinary call gives
        // Undefined too, but only after asking __resolve.
        EXPECT_TRUE(o.call_method(env.str("missing"), {}, a, CallReason::Special)->is_undefined());
        EXPECT_TRUE(resolve_named());
    });
}

}  // namespace

}  // namespace object_test
