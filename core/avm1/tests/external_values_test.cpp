// ExternalInterface values across the AVM1 machine: the conversions both
// ways by SWF version, and the inputs that once had no end (a cycle, deep
// nesting, an array of a huge length).
#include <gtest/gtest.h>

#include "core/avm1/activation.hpp"
#include "core/avm1/external_values.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/object.hpp"
#include "machine.hpp"

namespace external_values_test {

namespace {

using namespace avm1_machine_test;
namespace ext = pennon_core::external;

// Script values and host values are converted into each other directly, without a movie or a
// provider. with_activation supplies the runtime and activation the conversions need, plain and
// str build script values in it, and from converts one and renders the result through show.
// Rendering to text lets a nested result be compared with one short string; strings are quoted, so
// the text "null" stays distinct from a null value. show calls itself for list items and object
// members, so it suits shallow values only.
std::string show(const ext::Value& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // The chain has to be if constexpr: the lambda is compiled once per alternative, and a
            // loop over x would not compile for a bool or a double. The last branch is left with
            // the list.
            if constexpr (std::is_same_v<T, ext::Undefined>) return "undefined";
            else if constexpr (std::is_same_v<T, ext::Null>) return "null";
            else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, double>) return fmt::format("{}", x);
            else if constexpr (std::is_same_v<T, std::string>) return "\"" + x + "\"";
            else if constexpr (std::is_same_v<T, ext::Object>) {
                std::string s = "{";
                // The text starts as a lone brace of size 1, so a comma is added only from the
                // second member on.
                for (const auto& [k, item] : x) s += (s.size() > 1 ? "," : "") + k + ":" + show(item);
                return s + "}";
            } else {
                std::string s = "[";
                for (const auto& item : x) s += (s.size() > 1 ? "," : "") + show(item);
                return s + "]";
            }
        },
        v.v);
}

// Runs `f` with an activation of the version over a fresh run-time.
template <class F>
void with_activation(std::uint8_t version, F f) {
    run_program("", version, [&](Avm1& rt, Context& context) {
        Activation a(context, version);
        // Set by hand because plain looks up the object prototype through this pointer.
        a.avm1 = &rt;
        f(a, rt);
    });
}

Value str(Activation& a, const char* s) { return Value::string(AvmString::new_utf8(a.gc(), s)); }

Object plain(Activation& a) {
    return Object::new_plain(a.gc(), Value::object(a.avm1->env_for(a.swf_version()).object_proto));
}

std::string from(Activation& a, Value v) {
    // A failed conversion becomes text too, so a comparison shows the error message instead of
    // reading an absent value.
    auto r = ext::from_avm1(a, v);
    return r ? show(*r) : "error " + r.error().debug();
}

TEST(ExternalValuesAvm1, ScriptValuesReachTheHost) {
    with_activation(8, [](Activation& a, Avm1&) {
        const Object o = plain(a);
        ASSERT_TRUE(o.set(AvmString::new_utf8(a.gc(), "b"), Value::number(1), a));
        ASSERT_TRUE(o.set(AvmString::new_utf8(a.gc(), "a"), Value::number(2), a));
        const Value items[] = {Value::boolean(false), str(a, "x"), Value()};
        // b is set before a, yet a is expected first, because show follows the iteration order of
        // ext::Object. The two-byte UTF-8 character must come back as the same bytes, and an
        // undefined array item must stay undefined rather than turn into null.
        const std::pair<Value, const char*> cases[] = {
            {Value(), "undefined"},
            {Value::null(), "null"},
            {Value::number(0.25), "0.25"},
            {str(a, "\xc3\xa9"), "\"\xc3\xa9\""},
            {Value::object(o), "{a:2,b:1}"},
            {Value::object(make_array(a, {})), "[]"},
            {Value::object(make_array(a, items)), "[false,\"x\",undefined]"},
        };
        for (const auto& [v, want] : cases) EXPECT_EQ(from(a, v), want);
    });
}

TEST(ExternalValuesAvm1, BlankStringsReadAsNullUpToSwf8) {
    // 8 and 9 sit on either side of the change in behaviour; 6 checks that it also holds further
    // down.
    for (std::uint8_t version : {6, 8, 9}) {
        with_activation(version, [&](Activation& a, Avm1&) {
            for (const char* text : {"", "   ", "\t\n"}) {
                const Value v = ext::into_avm1(ext::Value{std::string(text)}, a);
                // The result is the four-letter string "null", not the null value.
                ASSERT_TRUE(v.is_string());
                const std::string got = fmt::format("{}", v.get_string());
                EXPECT_EQ(got, version <= 8 ? std::string("null") : std::string(text)) << int(version);
            }
            // Text with anything besides white space keeps its outer spaces in each of these
            // versions.
            EXPECT_EQ(fmt::format("{}", ext::into_avm1(ext::Value{std::string(" a ")}, a).get_string()), " a ");
        });
    }
}

TEST(ExternalValuesAvm1, HostValuesBecomeObjectsAndArraysOfTheVersion) {
    for (std::uint8_t version : {6, 8}) {
        with_activation(version, [&](Activation& a, Avm1& rt) {
            // In script terms this is [{k: [1, null]}, true], so a list, an object and a list
            // inside it are all covered.
            const ext::Value host{ext::List{
                ext::Value{ext::Object{{"k", ext::Value{ext::List{ext::Value{1.0}, ext::Value{ext::Null{}}}}}}},
                ext::Value{true}}};
            const Value v = ext::into_avm1(host, a);
            ASSERT_TRUE(v.is_object());
            const Object list = v.get_object();
            EXPECT_TRUE(list.is_array());
            // Comparing against the prototype from the environment of the same version shows that
            // the array belongs to that version's globals.
            EXPECT_EQ(list.proto_value().get_object(), rt.env_for(version).array_proto);
            std::vector<std::string> keys;
            for (const auto& k : list.get_keys(a, false)) keys.push_back(fmt::format("{}", k));
            // Newest first, as for-in gives them; no length.
            EXPECT_EQ(keys, (std::vector<std::string>{"1", "0"})) << "length is not enumerated";
            EXPECT_EQ(*list.length(a), 2);
            const Value inner = list.get_element(a, 0);
            EXPECT_EQ(inner.get_object().proto_value().get_object(), rt.env_for(version).object_proto);
            auto back = ext::from_avm1(a, v);
            ASSERT_TRUE(back);
            // The round trip must give back an equal tree, with the null inside the inner list
            // intact.
            EXPECT_EQ(*back, host);
        });
    }
}

TEST(ExternalValuesAvm1, ACycleEndsAsNull) {
    with_activation(8, [](Activation& a, Avm1&) {
        const Object o = plain(a);
        // Starting from o, self meets o again and gives null. The list entry leads to arr, whose
        // item 0 is arr itself and item 1 is o, both already on the path, hence [null,null]. Only
        // the repeated reference is replaced; the containers around it survive.
        const Object arr = make_array(a, {});
        ASSERT_TRUE(arr.set_element(a, 0, Value::object(arr)));
        ASSERT_TRUE(arr.set_element(a, 1, Value::object(o)));
        ASSERT_TRUE(o.set(AvmString::new_utf8(a.gc(), "self"), Value::object(o), a));
        ASSERT_TRUE(o.set(AvmString::new_utf8(a.gc(), "list"), Value::object(arr), a));
        EXPECT_EQ(from(a, Value::object(o)), "{list:[null,null],self:null}");
    });
}

TEST(ExternalValuesAvm1, DeepNestingStopsAtTheStackGuard) {
    with_activation(8, [](Activation& a, Avm1&) {
        constexpr int kDepth = 200'000;
        Object inner = make_array(a, {});
        // Built from the inside out by a loop, so that making the nesting does not itself use deep
        // recursion.
        for (int i = 0; i < kDepth; ++i) {
            const Value one[] = {Value::object(inner)};
            inner = make_array(a, one);
        }
        auto r = ext::from_avm1(a, Value::object(inner));
        // Running too deep is not an error here: the conversion succeeds with a tree that is cut
        // short.
        ASSERT_TRUE(r);
        std::size_t d = 0;
        // Walks down the first items by loop and counts levels, ending at an empty list or at the
        // first value that is not a list.
        for (const ext::Value* cur = &*r; const auto* l = std::get_if<ext::List>(&cur->v); ++d) {
            if (l->empty()) break;
            cur = &(*l)[0];
        }
        // The exact depth of the cut is left open; the bounds only ask that moderate nesting gets
        // through and that the full 200,000 levels do not.
        EXPECT_GT(d, 100u);
        EXPECT_LT(d, static_cast<std::size_t>(kDepth));
        ext::Value host{ext::List{}};
        for (int i = 0; i < kDepth; ++i) {
            ext::List one;  // not an initializer list, which would copy the tree
            one.push_back(std::move(host));
            host = ext::Value{std::move(one)};
        }
        EXPECT_TRUE(ext::into_avm1(host, a).is_object());
        // Takes the host tree apart one level at a time, since letting its destructor run would
        // recurse through all 200,000 levels and could exhaust the stack.
        while (auto* l = std::get_if<ext::List>(&host.v)) {
            if (l->empty()) break;
            // The inner value is moved out to a local first, because assigning to host destroys
            // the list that holds it.
            ext::Value next = std::move((*l)[0]);
            host = std::move(next);
        }
    });
}

TEST(ExternalValuesAvm1, AHugeLengthRunsIntoTheTimeLimit) {
    with_activation(8, [](Activation& a, Avm1&) {
        const Object arr = make_array(a, {});
        // Only the length is raised and no elements are stored, so the array costs little to make
        // while a conversion would have over two billion indexes to visit.
        arr.set_length(a.gc(), 8, 2147483647);
        // A limit of zero is already used up when the conversion checks the time, so the test need
        // not wait. The result must be the timeout error, not a shortened list.
        a.context().max_execution_duration = pennon_platform::Duration::zero();
        auto r = ext::from_avm1(a, Value::object(arr));
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().is(Error::Kind::ExecutionTimeout));
    });
}

}  // namespace

}  // namespace external_values_test
