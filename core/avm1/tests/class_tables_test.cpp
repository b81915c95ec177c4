// The AVM1 class tables: every table sound (each member has its function, no
// name twice on one object, setters after their getters, one function per
// ASnative index), every member put on its object as listed (the lazy and
// instance tables by the first object made, not at start-up), every ASnative
// class number in use answered (Object's, Array's and the global functions'
// numbers row by row), Object's and Function's tables first for the
// bootstrap, every place the global object keeps for a native filled, and
// String's fast path holding the work of each prototype method.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <set>
#include <string>

#include "core/avm1/error.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/globals/asnative.hpp"
#include "core/avm1/globals/binding.hpp"
#include "core/avm1/globals/classes.hpp"
#include "core/avm1/globals/global.hpp"
#include "core/avm1/globals/lazy_members.hpp"
#include "core/avm1/globals/object.hpp"
#include "core/avm1/globals/string.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace avm1_class_tables_test {

namespace {

using namespace pennon_core::avm1;
using namespace pennon_core::avm1::globals;

// The two functions stand for different natives. The table check compares functions, so these let
// a case share an index rightly or wrongly.
Result<Value> one(Activation&, Object, std::span<const Value>) { return Value::number(1); }
Result<Value> two(Activation&, Object, std::span<const Value>) { return Value::number(2); }

TEST(Avm1ClassTables, EveryTableIsSound) {
    std::string faults;
    // All faults are gathered into one message, one to a line, so that a single run shows the
    // whole list.
    for (const std::string& f : binding_faults(class_bindings())) faults += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << "faults in the class tables:" << faults;
}

TEST(Avm1ClassTables, TheCheckFindsEachFault) {
    // `fault` is the exact text expected, with the class called P. The members are held in a
    // vector here because the binding made from them below is only used while the case is alive.
    struct Case {
        const char* what;
        std::vector<Member> members;
        int32_t native_class;
        const char* fault;
    };
    // Each row breaks one rule and keeps the others, so that one fault is the right answer. For
    // example, `a` and `b` both claim index 3 of class 7 with different functions, which leaves
    // ASnative(7, 3) without a single answer. The alias row lists `b` before the method it refers
    // to: the order within a table counts, not just the presence of the name.
    const std::vector<Case> cases = {
        {"a method without a function", {method("m", nullptr, 0)}, kNoIndex, "P.prototype.m has no function"},
        {"a name twice", {method("m", one, 0), method("m", two, 0)}, kNoIndex, "P.prototype.m is bound twice"},
        {"a setter alone", {setter("s", one)}, kNoIndex, "P.prototype.s is a setter without its getter"},
        {"a setter after another getter",
         {getter("g", one, 0), setter("s", two)},
         kNoIndex,
         "P.prototype.s is a setter without its getter"},
        {"an index with two functions",
         {method("a", one, 0, 3), method("b", two, 0, 3)},
         7,
         "P: ASnative index 3 has two functions"},
        {"an index in a class without a number",
         {method("a", one, 0, 3)},
         kNoIndex,
         "P.a has an ASnative index but the class has no number"},
        {"an alias of no earlier method",
         {alias("b", "a", 0), method("a", one, 0)},
         kNoIndex,
         "P.prototype.b is an alias of no earlier method"},
        {"a native-only member without an index",
         {native_only("n", one, kNoIndex)},
         kNoIndex,
         "P.prototype.n has no ASnative index"},
    };
    for (const Case& c : cases) {
        const ClassBinding b{.name = "P", .native_class = c.native_class, .prototype = c.members};
        const ClassBinding* list[] = {&b};
        const auto faults = binding_faults(list);
        // Exactly one fault is wanted, so a check that reports the same mistake twice fails too.
        // It is an assertion because the next line reads the first element.
        ASSERT_EQ(faults.size(), 1u) << c.what;
        EXPECT_EQ(faults[0], c.fault) << c.what;
    }
    // A getter and its setter are one name; two names may share an index's function.
    const Member sound[] = {getter("p", one, 0, 1), setter("p", two, 2), method("a", one, 0, 1)};
    // This is the counterpart of the faulty rows: the getter of `p` and the method `a` both give
    // index 1, but to the same function, so there is no clash.
    const ClassBinding ok{.name = "Q", .native_class = 9, .prototype = sound};
    const ClassBinding* one_list[] = {&ok};
    EXPECT_TRUE(binding_faults(one_list).empty());
    // Two tables for one class, or for one class number.
    const ClassBinding again{.name = "Q", .native_class = 9};
    // The second table repeats both the name and the number of the first, and each repetition is
    // reported by itself, the name before the number.
    const ClassBinding* twice[] = {&ok, &again};
    const auto faults = binding_faults(twice);
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], "Q has two tables");
    EXPECT_EQ(faults[1], "Q: ASnative class 9 has two tables");
    // A part shares its class's names.
    const Member own[] = {method("m", one, 0)};
    const ClassBinding cls{.name = "R", .prototype = own};
    const ClassBinding part{.name = "R part", .prototype = own, .part_of = "R"};
    // The part comes before its class in the list, so the shared names must be found whatever the
    // order. The fault is reported under R, the name in part_of, and not under the part's own
    // name.
    const ClassBinding* parted[] = {&part, &cls};
    const auto part_faults = binding_faults(parted);
    ASSERT_EQ(part_faults.size(), 1u);
    EXPECT_EQ(part_faults[0], "R.prototype.m is bound twice");
    // The lazy table shares the prototype's names; the instance table is checked as the others.
    const Member lazy[] = {getter("m", one, 0), setter("m", two)};
    const Member made[] = {method("e", nullptr, 0)};
    // `m` is in the ordinary table and again, as a getter with its setter, in the lazy one. That
    // pair counts as one name, so it adds one fault and not two; the other comes from the instance
    // table's `e`.
    const ClassBinding late{.name = "S", .prototype = own, .lazy_prototype = lazy, .instance = made};
    const ClassBinding* late_list[] = {&late};
    const auto late_faults = binding_faults(late_list);
    ASSERT_EQ(late_faults.size(), 2u);
    EXPECT_EQ(late_faults[0], "S.prototype.m is bound twice");
    EXPECT_EQ(late_faults[1], "S.instance.e has no function");
}

TEST(Avm1ClassTables, ASnativeFindsEachIndexedMemberAndTheUnknownIndexFunction) {
    for (const ClassBinding* b : class_bindings()) {
        // A class without a number cannot be reached through ASnative, so there is nothing to look
        // up.
        if (b->native_class == kNoIndex) continue;
        // The comparison is of pointers: the number has to lead back to this very table, which
        // also fails if another table answers first for the same number.
        EXPECT_EQ(binding_of_native_class(b->native_class), b) << b->name;
        for (const auto members : b->tables())
            for (const Member& m : members) {
                // Members without an index exist only as properties and are left out.
                if (m.index == kNoIndex) continue;
                EXPECT_EQ(native_at(*b, static_cast<uint16_t>(m.index)), m.native) << b->name << "." << m.name;
            }
        // The highest 16-bit index stands for one that no member has; the answer must then be the
        // class's own fallback.
        EXPECT_EQ(native_at(*b, 65535), b->unknown_index) << b->name;
    }
}

TEST(Avm1ClassTables, TheBootstrapTablesAreObjectsAndFunctionsAndLeadTheList) {
    const auto all = class_bindings();
    const auto bootstrap = bootstrap_bindings();
    const auto library = library_bindings();
    ASSERT_EQ(bootstrap.size(), 2u);
    EXPECT_EQ(bootstrap[0]->name, "Object");
    EXPECT_EQ(bootstrap[1]->name, "Function");
    // The loop below takes positions past the bootstrap tables from the library list, so the sizes
    // must add up before it starts.
    ASSERT_EQ(bootstrap.size() + library.size(), all.size());
    // The full list has to be the two shorter ones end to end: places 0 and 1 are the bootstrap's,
    // place 2 is the library's first, and so on. A table left out, repeated or moved shows as a
    // different pointer.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i], i < bootstrap.size() ? bootstrap[i] : library[i - bootstrap.size()]) << all[i]->name;
}

// The numbers movies use for Object's, Array's and the global functions'
// natives, whatever the tables' order.
TEST(Avm1ClassTables, ObjectArrayAndTheGlobalFunctionsKeepTheirASnativeNumbers) {
    struct Row {
        int32_t native_class;
        uint16_t index;
        NativeFunction native;
    };
    namespace a = pennon_core::avm1::globals::array;
    namespace o = pennon_core::avm1::globals::object;
    // The numbers are written out here and not read from the tables, so that renumbering a table
    // cannot change the expectation with it. Places 10 and 11 of class 101 have to answer with the
    // empty native although 12 holds a real function, so closing that gap would break movies that
    // use 12. Indexes 5 of class 100 and 13 of class 252 expect the empty native as well.
    const Row rows[] = {
        {100, 0, escape},
        {100, 1, unescape},
        {100, 2, parse_int},
        {100, 3, parse_float},
        {100, 4, trace},
        {100, 5, empty_native},
        {101, 0, o::watch},
        {101, 1, o::unwatch},
        {101, 2, o::add_property},
        {101, 3, o::value_of},
        {101, 4, o::to_string},
        {101, 5, o::has_own_property},
        {101, 6, o::is_prototype_of},
        {101, 7, o::is_property_enumerable},
        {101, 8, o::register_class},
        {101, 9, o::constructor},
        {101, 10, empty_native},
        {101, 11, empty_native},
        {101, 12, o::broadcast_message},
        {252, 0, a::array},
        {252, 1, a::push},
        {252, 2, a::pop},
        {252, 3, a::concat},
        {252, 4, a::shift},
        {252, 5, a::unshift},
        {252, 6, a::slice},
        {252, 7, a::join},
        {252, 8, a::splice},
        {252, 9, a::to_string},
        {252, 10, a::sort},
        {252, 11, a::reverse},
        {252, 12, a::sort_on},
        {252, 13, empty_native},
    };
    for (const Row& r : rows) {
        const ClassBinding* b = binding_of_native_class(r.native_class);
        // The table is dereferenced next, so a missing class number must end the test here.
        ASSERT_TRUE(b) << r.native_class;
        EXPECT_EQ(native_at(*b, r.index), r.native) << "ASnative(" << r.native_class << ", " << r.index << ")";
    }
}

TEST(Avm1ClassTables, EveryClassNumberInUseHasNatives) {
    const int32_t in_use[] = {2,    4,    100,  101,  103,  200,  252,  1101, 1102, 1103, 1106,
                              1107, 1108, 1109, 1110, 1111, 1999, 2102, 2700, 2800, 2900};
    for (const int32_t n : in_use) EXPECT_TRUE(binding_of_native_class(n)) << "ASnative class " << n;
    // A number that is not in use must find no table, which shows that the lookup has no catch-all
    // answer.
    EXPECT_FALSE(binding_of_native_class(999));
}

// The arena's root. Its trace passes on to the interner, so that the collector reaches the strings
// held there.
struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

// Gives the C++ function behind a script function object, for comparison with the table. The
// object must hold a native function, since the result of function() is dereferenced without a
// test.
NativeFunction native_of(Object f) { return f.native().function()->native; }

// Each member of `members` on `target` with its attributes, function and kind.
void expect_put_as_listed(const std::string& name, Object target, std::span<const Member> members) {
    // The loop runs by index because a getter has to look at the row after it.
    for (size_t i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        // A setter has no property of its own and is checked with its getter. A native-only member
        // is reached through ASnative and is not put on the object.
        if (m.kind == MemberKind::Setter || m.kind == MemberKind::Native) continue;
        const auto& props = target.ptr()->properties;
        const uint32_t pos = props.find(pennon_wstr::WStr::from_latin1(m.name), true);
        // A failed assertion leaves this helper alone: the rest of this table goes unchecked, but
        // the calling test carries on with its next one.
        ASSERT_NE(pos, PropertyMap<Property>::NONE) << name << "." << m.name;
        const Property& p = props.value(pos);
        EXPECT_EQ(p.attributes, m.attributes) << name << "." << m.name;
        switch (m.kind) {
            case MemberKind::Method:
                ASSERT_TRUE(p.value.is_object()) << name << "." << m.name;
                EXPECT_EQ(native_of(p.value.get_object()), m.native) << name << "." << m.name;
                // A method's function object has its own "prototype" exactly when the table asks
                // for one. The test works both ways, so an unwanted property fails like a missing
                // one.
                EXPECT_EQ(p.value.get_object().ptr()->properties.find(pennon_wstr::WStr::from_latin1("prototype"),
                                                                      true) != PropertyMap<Property>::NONE,
                          m.own_prototype)
                    << name << "." << m.name;
                // Likewise `bare` means a function object without a "__proto__" property, and the
                // others must have it.
                EXPECT_EQ(p.value.get_object().ptr()->properties.find(pennon_wstr::WStr::from_latin1("__proto__"),
                                                                      true) != PropertyMap<Property>::NONE,
                          !m.bare)
                    << name << "." << m.name;
                break;
            case MemberKind::Getter: {
                ASSERT_TRUE(p.is_virtual()) << name << "." << m.name;
                EXPECT_EQ(native_of(p.getter), m.native) << name << "." << m.name;
                // A setter belongs to the getter directly before it, which the table check
                // enforces. In the rows getter x, getter y, setter y, the first has no setter and
                // the second has one. The bound test comes first because a getter may be the last
                // row.
                const bool has_setter = i + 1 < members.size() && members[i + 1].kind == MemberKind::Setter;
                EXPECT_EQ(static_cast<bool>(p.setter), has_setter) << name << "." << m.name;
                if (has_setter) {
                    EXPECT_EQ(native_of(p.setter), members[i + 1].native) << name << "." << m.name;
                }
                break;
            }
            case MemberKind::Constant:
                // Only the kind of the literal is compared, not its value; a literal that is
                // neither a string nor a boolean must be a number.
                EXPECT_TRUE(m.literal == Member::Literal::String    ? p.value.is_string()
                            : m.literal == Member::Literal::Boolean ? p.value.is_bool()
                                                                    : p.value.is_number())
                    << name << "." << m.name;
                break;
            case MemberKind::Alias: {
                // For an alias, `text` holds the name of the method it repeats. Both properties
                // must hold the very same function object; a second object around the same native
                // would not do, since scripts can compare functions and set members on them.
                const uint32_t of = props.find(pennon_wstr::WStr::from_latin1(m.text), true);
                ASSERT_NE(of, PropertyMap<Property>::NONE) << name << "." << m.name;
                EXPECT_TRUE(p.value.is_object() && props.value(of).value.is_object() &&
                            p.value.get_object().ptr() == props.value(of).value.get_object().ptr())
                    << name << "." << m.name << " is not the same function as " << m.text;
                break;
            }
            // Only setters and native-only members are left, and they were passed over at the top
            // of the loop.
            default: break;
        }
    }
}

TEST(Avm1ClassTables, EveryMemberIsPutOnItsObjectAsListed) {
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root&) {
        std::map<std::string, Object> objects;
        // Hands out one object for a key, made on first use. install and the checks after it ask
        // by the same keys, so they see the same objects without a real environment being built.
        auto object = [&](const std::string& key) {
            auto [at, fresh] = objects.try_emplace(key, Object());
            if (fresh) at->second = Object::new_without_proto(mc);
            return at->second;
        };
        const Object global = object("global");
        // The prefixes keep the roles apart: the constructor, the prototype and the singleton of
        // one name are three different objects, so a member put on the wrong one is not found.
        const ClassTables tables{mc,
                                 global,
                                 object("Object.prototype"),
                                 object("Function.prototype"),
                                 [&](const char* n) { return object(std::string("class ") + n); },
                                 [&](const char* n) { return object(std::string("prototype ") + n); },
                                 [&](const char* n) { return object(std::string("singleton ") + n); }};
        for (const ClassBinding* b : class_bindings()) {
            install(tables, *b);
            // A part gives the name of its class here, so its members are looked for on the
            // objects of that class.
            const std::string name(b->holder());
            // The entries are picked by the numeric value of Holder, so their order has to follow
            // that of the enumerators. For a holder X, the value 1 gives the key "singleton X".
            // The global case is taken out by the condition before the list is read.
            const char* holders[] = {"class ", "singleton ", "global"};
            const Object statics =
                b->statics_on == Holder::Global ? global : object(holders[static_cast<int>(b->statics_on)] + name);
            const Object proto = object("prototype " + name);
            expect_put_as_listed(name, proto, b->prototype);
            expect_put_as_listed(name, statics, b->statics);
            // The lazy table must still be absent after install, since its members wait for the
            // first object.
            for (const Member& m : b->lazy_prototype)
                EXPECT_EQ(proto.ptr()->properties.find(pennon_wstr::WStr::from_latin1(m.name), true),
                          PropertyMap<Property>::NONE)
                    << name << "." << m.name << " is put at start-up";
        }
    });
}

// The first object a script makes of a class with lazy or instance tables
// has them put: the instance table on it, the lazy table on its prototype.
// Videos are made by the player alone: a script's `new Video()` puts nothing,
// the player's put (as when the timeline makes one; class_census_test plays
// it) puts the lazy table on the global class's prototype.
TEST(Avm1ClassTables, TheFirstObjectMadePutsTheLazyAndInstanceTables) {
    const std::set<std::string> made_by_the_player = {"Video"};
    // The counts are checked at the end, so that a loop that skipped too much cannot pass in
    // silence.
    int classes = 0, player_classes = 0;
    for (const ClassBinding* b : class_bindings()) {
        if (b->lazy_prototype.empty() && b->instance.empty()) continue;
        ++classes;
        const std::string name(b->name);
        const bool by_player = made_by_the_player.contains(name);
        player_classes += by_player;
        // Each class gets a run of its own, so that no earlier object can have put the members
        // already. The made object is left on _global, where the callback picks it up.
        const auto out = avm1_machine_test::run_program(
            avm1_twin::compile("_global.made = new " + name + "();") + "\nEnd\n", 8, {},
            avm1_machine_test::Library::Run, [&](Avm1& rt, Context& context) {
                const auto made = rt.env7.global.get_data(pennon_wstr::WStr::from_latin1("made"), 8);
                ASSERT_TRUE(made && made->is_object()) << name;
                const Value proto = made->get_object().proto_value();
                ASSERT_TRUE(proto.is_object()) << name;
                // Both halves of the rule are tested for these classes: first that the script's
                // `new` left the prototype without the lazy members, then that the player's own
                // call puts them. The checks after this block then hold for either kind of class.
                if (by_player) {
                    for (const Member& m : b->lazy_prototype)
                        EXPECT_EQ(
                            proto.get_object().ptr()->properties.find(pennon_wstr::WStr::from_latin1(m.name), true),
                            PropertyMap<Property>::NONE)
                            << name << "." << m.name << " is put by a script's new";
                    Activation act(context, 8);
                    // The activation is built by hand, outside a running script, so the runtime
                    // has to be attached before it is handed on.
                    act.avm1 = &rt;
                    put_lazy_members_on_class_prototype(act, *b);
                }
                expect_put_as_listed(name, proto.get_object(), b->lazy_prototype);
                expect_put_as_listed(name + " instance", made->get_object(), b->instance);
            });
        // A script that stopped early may have made no object; the joined output in the message
        // tells why.
        EXPECT_FALSE(out.halted) << name << ": " << out.joined();
    }
    EXPECT_GT(classes, 0);
    // Each name in the set must have been met in the loop. If Video lost its lazy table or its
    // binding were renamed, the count would be 0 against 1, and the set would have to be brought
    // up to date.
    EXPECT_EQ(player_classes, static_cast<int>(made_by_the_player.size()));
}

// The fast path for primitive strings finds a method's work by its place in
// String's prototype table.
TEST(Avm1ClassTables, StringsFastPathHasTheWorkOfEveryPrototypeMethod) {
    const ClassBinding* string_binding = nullptr;
    for (const ClassBinding* b : class_bindings())
        if (b->name == "String") string_binding = b;
    ASSERT_TRUE(string_binding);
    const auto direct = string::direct_methods();
    // The two lists run side by side, so a method added to the table needs its work at the same
    // place in the other. The sizes are asserted first because one index reads both.
    ASSERT_EQ(direct.size(), string_binding->prototype.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        // Another kind of member, such as a constant or an accessor, would take up a place without
        // having work to call.
        EXPECT_EQ(string_binding->prototype[i].kind, MemberKind::Method) << string_binding->prototype[i].name;
        EXPECT_TRUE(direct[i]) << string_binding->prototype[i].name;
    }
}

// The environment keeps a place on the global object for each native the
// global's tables hold; every place is filled.
TEST(Avm1ClassTables, EveryPlaceTheGlobalKeepsForANativeIsFilled) {
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        // This is the real environment, made without running a script, so what is found below was
        // filled by the set-up itself.
        const GlobalEnv env = GlobalEnv::create(mc, strings);
        // Turns an integer key into its decimal name, 7 into "7", so that keys of that form can be
        // visited and reported like the others.
        const auto decimal = [&](uint32_t i) { return AvmString::new_utf8(mc, std::to_string(i)); };
        env.global.ptr()->properties.for_each(decimal, [&](AvmString name, const Property& p) {
            // Accessors are exempt: their result comes from a getter, so an undefined stored value
            // says nothing about them.
            EXPECT_TRUE(p.is_virtual() || !p.value.is_undefined()) << fmt::format("{}", name) << " is left empty";
        });
        size_t natives = 0;
        for (const ClassBinding* b : class_bindings()) {
            // The pass above finds places that exist but are empty; this one finds listed members
            // that have no place at all. Only tables whose statics go on the global object matter
            // here.
            if (b->statics_on != Holder::Global) continue;
            for (const Member& m : b->statics) {
                // A native-only member has no name on the global object, so it is neither counted
                // nor looked for.
                if (m.kind == MemberKind::Native) continue;
                ++natives;
                EXPECT_NE(env.global.ptr()->properties.find(pennon_wstr::WStr::from_latin1(m.name), true),
                          PropertyMap<Property>::NONE)
                    << m.name;
            }
        }
        // Without this, a change that left no table on the global object would make the loop pass
        // with nothing checked.
        EXPECT_GT(natives, 0u);
    });
}

}  // namespace

}  // namespace avm1_class_tables_test
