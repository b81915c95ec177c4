// ExternalInterface values across the AVM2 machine: the conversions both
// ways, the callbacks table with a recording provider, and the inputs that
// once had no end (a cycle, deep nesting, a sparse array of length 2^32 - 1).
#include <gtest/gtest.h>

#include <chrono>

#include "core/avm2/array_object.hpp"
#include "core/avm2/flash/external/external_values.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/tests/machine_fixture.hpp"
#include "core/avm2/script_object.hpp"
#include "testlib/logs/log_lines.hpp"

namespace external_values_test {

namespace {

using namespace pennon_core;
using avm2::Avm2;
using avm2::AvmString;
using avm2_test::with_machine;
namespace ext = pennon_core::external;

// Writes a host value as compact text, so that a test can compare a whole tree with one literal.
// Strings are quoted but not escaped, and keys stay bare. It recurses once per level of nesting,
// which makes it unfit for the deep trees further down; those are measured with depth_of.
std::string show(const ext::Value& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // The branches are chosen at compile time because the alternatives have no common
            // operations. The last branch takes whatever is not named before it, which is the
            // list, so a new alternative needs its own branch ahead of that one.
            if constexpr (std::is_same_v<T, ext::Undefined>) return "undefined";
            else if constexpr (std::is_same_v<T, ext::Null>) return "null";
            else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, double>) return fmt::format("{}", x);
            else if constexpr (std::is_same_v<T, std::string>) return "\"" + x + "\"";
            else if constexpr (std::is_same_v<T, ext::Object>) {
                std::string s = "{";
                // A size above 1 means something follows the opening brace, so the first entry
                // gets no comma.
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

avm2::Value str(Avm2& m, const char* s) { return avm2::Value::string(AvmString::new_utf8(m.cx.mc(), s)); }

// Made through the class's constructor, the same route as the Date below. That the one arrives
// with its properties and the other as null is therefore due to the class.
avm2::Object plain(Avm2& m) {
    return avm2::construct_class(m, avm2::ClassObject{m.cx.system_classes.object}, {})->as_object();
}

void set(Avm2& m, avm2::Object o, const char* key, avm2::Value v) {
    avm2::set_dynamic_property(m.cx.mc(), o, AvmString::new_utf8(m.cx.mc(), key), v);
}

// Folds both outcomes into one string, the shown value or "error " and the code. The two can't be
// confused, since a string value would arrive in quotes.
std::string from(Avm2& m, avm2::Value v) {
    auto r = ext::from_avm2(m, v);
    return r ? show(*r) : "error " + std::to_string(r.error().code());
}

TEST(ExternalValuesAvm2, ScriptValuesReachTheHostAsThePartSays) {
    with_machine([](Avm2& m) {
        // "b" is set before "a", yet the expected text is {a:2.5,b:1}: the order of setting is not
        // what the host sees.
        auto o = plain(m);
        set(m, o, "b", avm2::Value::integer(1));
        set(m, o, "a", avm2::Value::number(2.5));
        // Indexes 0 and 2 are filled and 1 stays a hole. The host gets three items with null in
        // the middle, although a plain undefined value arrives as undefined.
        auto holey = avm2::new_array(m, {});
        {
            // The block ends the mutable borrow before the conversion reads the same array.
            auto s = avm2::array_data_mut(m.cx.mc(), holey).array.borrow_mut();
            ASSERT_TRUE(s->set(0, avm2::Value::boolean(true)));
            ASSERT_TRUE(s->set(2, str(m, "x")));
        }
        const std::pair<avm2::Value, const char*> cases[] = {
            {avm2::Value::undefined(), "undefined"},
            {avm2::Value::null(), "null"},
            {avm2::Value::integer(-7), "-7"},
            {str(m, "\xc3\xa9t\xc3\xa9"), "\"\xc3\xa9t\xc3\xa9\""},
            {avm2::Value::object(o), "{a:2.5,b:1}"},
            {avm2::Value::object(holey), "[true,null,\"x\"]"},
            {avm2::Value::object(avm2::new_array(m, {})), "[]"},
        };
        for (const auto& [v, want] : cases) EXPECT_EQ(from(m, v), want);
    });
}

TEST(ExternalValuesAvm2, OtherObjectKindsArriveAsNullWithAWarning) {
    with_machine([](Avm2& m) {
        // Capturing starts before the conversion, or the warning would be missed.
        pennon::testing::LogLines logs("pennon_core::external");
        auto date = avm2::construct_class(m, avm2::ClassObject{m.cx.system_classes.get(avm2::SystemClass::Date)}, {});
        ASSERT_TRUE(date);
        const avm2::Value in_list[] = {*date, avm2::Value::integer(1)};
        auto list = avm2::Value::object(avm2::new_array(m, {in_list[0], in_list[1]}));
        // The null keeps the Date's place, so the 1 after it stays at index 1.
        EXPECT_EQ(from(m, list), "[null,1]");
        EXPECT_EQ(logs.starting("from_avm2 needs to be implemented for Avm2Value::Object").size(), 1u);
    });
}

TEST(ExternalValuesAvm2, NestedValuesGoBothWaysKeepingOrderAndKind) {
    with_machine([](Avm2& m) {
        // Holds null and undefined in one tree, to show that the round trip keeps them apart. The
        // trailing undefined must come back as a stored value and not as a hole, which would
        // arrive as null.
        const ext::Value host{ext::List{
            ext::Value{ext::Object{
                {"k", ext::Value{ext::List{ext::Value{1.0}, ext::Value{std::string("s")}, ext::Value{ext::Null{}}}}},
                {"t", ext::Value{true}}}},
            ext::Value{ext::Undefined{}}}};
        const avm2::Value script = ext::into_avm2(host, m);
        auto back = ext::from_avm2(m, script);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, host);
        EXPECT_EQ(show(*back), "[{k:[1,\"s\",null],t:true},undefined]");
    });
}

TEST(ExternalValuesAvm2, ACycleEndsAsNull) {
    with_machine([](Avm2& m) {
        auto a = avm2::new_array(m, {});
        auto o = plain(m);
        set(m, o, "list", avm2::Value::object(a));
        set(m, o, "self", avm2::Value::object(o));
        ASSERT_TRUE(avm2::array_set_index_property(m.cx.mc(), a, 0, avm2::Value::object(o)));
        ASSERT_TRUE(avm2::array_set_index_property(m.cx.mc(), a, 1, avm2::Value::object(a)));
        // Here `o` is being converted, then `a` inside it. Both items of `a` point back at one of
        // these two, giving [null,null], and "self" points at `o`, giving null.
        EXPECT_EQ(from(m, avm2::Value::object(o)), "{list:[null,null],self:null}");
        // Met twice but not on its own path: both copies arrive.
        auto shared = avm2::new_array(m, {avm2::Value::integer(1)});
        // Only values still being converted count as a cycle. Remembering everything already met
        // would give [[1],null] instead.
        auto pair = avm2::new_array(m, {avm2::Value::object(shared), avm2::Value::object(shared)});
        EXPECT_EQ(from(m, avm2::Value::object(pair)), "[[1],[1]]");
    });
}

// Follows first items in a loop, so depth costs no stack. The innermost empty list is not counted:
// [[[]]] gives 2. An end that is not a list stops the loop as well.
std::size_t depth_of(const ext::Value& v) {
    std::size_t d = 0;
    for (const ext::Value* cur = &v; const auto* l = std::get_if<ext::List>(&cur->v); ++d) {
        if (l->empty()) break;
        cur = &(*l)[0];
    }
    return d;
}

TEST(ExternalValuesAvm2, DeepNestingStopsAtTheStackGuard) {
    with_machine([](Avm2& m) {
        constexpr int kDepth = 200'000;
        avm2::Object inner = avm2::new_array(m, {});
        // Built from the inside out, so an uncut conversion would measure exactly kDepth.
        for (int i = 0; i < kDepth; ++i) inner = avm2::new_array(m, {avm2::Value::object(inner)});
        auto r = ext::from_avm2(m, avm2::Value::object(inner));
        // Reaching the guard is not an error; the result is a shortened tree.
        ASSERT_TRUE(r);
        const std::size_t d = depth_of(*r);
        // Bounds instead of an exact depth, because the stack used per level differs between
        // builds.
        EXPECT_GT(d, 100u);
        EXPECT_LT(d, static_cast<std::size_t>(kDepth));
        // The host's deep value the other way round.
        ext::Value host{ext::List{}};
        for (int i = 0; i < kDepth; ++i) {
            ext::List one;  // not an initializer list, which would copy the tree
            one.push_back(std::move(host));
            host = ext::Value{std::move(one)};
        }
        const avm2::Value script = ext::into_avm2(host, m);
        EXPECT_TRUE(script.is_object());
        // Taken apart from the inside out: the tree's own destructor would recurse.
        while (auto* l = std::get_if<ext::List>(&host.v)) {
            if (l->empty()) break;
            // The inner value is moved out first, since assigning to `host` destroys the list that
            // held it.
            ext::Value next = std::move((*l)[0]);
            host = std::move(next);
        }
    });
}

// Moves one second on per reading, so a time limit is reached after a number of readings, without
// waiting. The count is not reset, so only differences between readings mean anything.
std::chrono::nanoseconds fake_now() {
    static std::int64_t ticks = 0;
    return std::chrono::seconds(++ticks);
}

TEST(ExternalValuesAvm2, AHugeSparseArrayEndsAtTheTimeLimit) {
    with_machine([](Avm2& m) {
        // Set before begin_run, so that the run does not start on the real clock.
        m.now = &fake_now;
        m.begin_run();
        avm2::ArrayStorage s;
        ASSERT_TRUE(s.set(3, avm2::Value::integer(1)));
        // Raises the length without storing the items between, so the array is small in memory but
        // has over four billion indexes to walk.
        ASSERT_TRUE(s.set_length(4294967295u));
        auto a = avm2::new_array(m, {});
        *avm2::array_data_mut(m.cx.mc(), a).array.borrow_mut() = std::move(s);
        auto r = ext::from_avm2(m, avm2::Value::object(a));
        // Unlike a cycle or deep nesting, running out of time fails the whole conversion, with the
        // script timeout error 1502.
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code(), 1502u);
    });
}

// The host's side of the bridge: what it was called with and told.
class RecordingProvider final : public ExternalInterfaceProvider {
public:
    // Calls and notices share one list, so their relative order is checked too.
    std::vector<std::string> seen;
    ext::Value call_method(UpdateContext&, const std::string& name, const std::vector<ext::Value>& args) override {
        return answer(name, args);
    }
    // What a call is answered with (the context is not needed to record it).
    ext::Value answer(const std::string& name, const std::vector<ext::Value>& args) {
        std::string line = name + "(";
        // The line ends in "(" just before the first argument, so the comma starts with the
        // second: f({n:3},"").
        for (const auto& a : args) line += (line.back() == '(' ? "" : ",") + show(a);
        seen.push_back(line + ")");
        return ext::Value{ext::List{ext::Value{std::string("   ")}, ext::Value{2.0}}};
    }
    void on_callback_available(const std::string& name) override { seen.push_back("available " + name); }
    std::optional<std::string> get_id() override { return "player"; }
};

TEST(ExternalValuesAvm2, TheCallbacksTableTellsTheProviderOfEveryRegistration) {
    with_machine([](Avm2& m) {
        auto provider = std::make_shared<RecordingProvider>();
        ExternalInterface ei;
        ei.provider = provider;
        // Arrays serve as the methods because the test compares their pointers and does not call
        // them.
        auto f1 = avm2::new_array(m, {});
        auto f2 = avm2::new_array(m, {});
        ei.add_callback("go", Avm2Callback{f1.ptr.erase()});
        // The second registration replaces the first and is announced again, hence "available go"
        // twice in `seen`. The removal below adds no line.
        ei.add_callback("go", Avm2Callback{f2.ptr.erase()});
        ASSERT_NE(ei.get_callback("go"), nullptr);
        EXPECT_EQ(std::get<Avm2Callback>(*ei.get_callback("go")).method, f2.ptr.erase());
        ei.remove_callback("go");
        EXPECT_EQ(ei.get_callback("go"), nullptr);
        EXPECT_EQ(ei.get_id(), "player");
        // A call: arguments out, the answer back in; AVM2 keeps blank strings.
        auto o = plain(m);
        set(m, o, "n", avm2::Value::integer(3));
        std::vector<ext::Value> args;
        // The empty string must reach the host as "" and not as null.
        for (auto v : {avm2::Value::object(o), str(m, "")}) args.push_back(*ext::from_avm2(m, v));
        const auto answer = provider->answer("f", args);
        const avm2::Value back = ext::into_avm2(answer, m);
        auto shown = ext::from_avm2(m, back);
        EXPECT_EQ(provider->seen, (std::vector<std::string>{"available go", "available go", "f({n:3},\"\")"}));
        EXPECT_EQ(show(*shown), "[\"   \",2]");
    });
}

}  // namespace

}  // namespace external_values_test
