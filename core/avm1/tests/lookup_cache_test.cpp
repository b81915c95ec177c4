// Cached variable lookups never give a stale answer: probes read a variable
// once by a pooled (interned, so cached) name and once by a literal name
// (made afresh, so never cached), after each change of the chain.
#include <gtest/gtest.h>

#include "core/avm1/actions.hpp"
#include "core/avm1/lookup_cache.hpp"
#include "core/avm1/tests/lookup_probes.hpp"
#include "core/avm1/tests/machine.hpp"

namespace lookup_cache_test {

namespace {

using avm1_machine_test::run_program;

using avm1_lookup_probes::kProbe;

// p: no local scope object (its chain is the timeline's); q: a local scope
// object made for each call; r(flag): one that declares a local v when flag.
std::string probes() {
    return std::string("ConstantPool \"v\"\n") +
           "DefineFunction2 \"p\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n" + kProbe +
           "}\n"
           "DefineFunction \"q\" () {\n" +
           kProbe +
           "}\n"
           "DefineFunction \"r\" (flag) {\n Push \"flag\"\n GetVariable\n Not\n If skip\n Push \"v\", \"local\"\n"
           " DefineLocal\nskip:\n" +
           kProbe + "}\n";
}

// Each probe three times: read through the action reader, then decoded
// (the cache filled), then from the cache.
std::string probe_all(const char* r_flag = "false") {
    std::string out;
    for (int i = 0; i < 3; ++i)
        out += std::string("Push 0, \"p\"\nCallFunction\nPop\nPush 0, \"q\"\nCallFunction\nPop\nPush ") + r_flag +
               ", 1, \"r\"\nCallFunction\nPop\n";
    return out;
}

struct Step {
    const char* what;
    std::string code;  // frame code run before the probes
    const char* r_flag = "false";
};

// Runs the steps; gives each step's probe lines, failing where a cached read
// differs from the uncached one.
std::vector<std::vector<std::string>> run_steps(const std::vector<Step>& steps, uint8_t version) {
    std::string program = probes();
    for (const Step& s : steps) program += s.code + probe_all(s.r_flag);
    const auto out = run_program(program, version);
    std::vector<std::vector<std::string>> per_step;
    size_t line = 0;
    for (const Step& s : steps) {
        per_step.emplace_back();
        for (int i = 0; i < 9 && line < out.traces.size(); ++i, ++line) {
            const std::string& t = out.traces[line];
            const auto bar = t.find('|');
            EXPECT_NE(bar, std::string::npos) << t;
            if (bar == std::string::npos) continue;
            EXPECT_EQ(t.substr(0, bar), t.substr(bar + 1)) << "step " << s.what << ", SWF " << int(version);
            per_step.back().push_back(t.substr(0, bar));
        }
    }
    EXPECT_EQ(line, out.traces.size()) << out.joined();
    return per_step;
}

const char* kGlobal = "Push \"_global\"\nGetVariable\n";
const char* kThis = "Push \"this\"\nGetVariable\n";

std::string set_global_v(const char* value) {
    return std::string(kGlobal) + "Push \"v\", \"" + value + "\"\nSetMember\n";
}
std::string set_this_proto(const char* object_var) {
    return std::string(kThis) + "Push \"__proto__\", \"" + object_var + "\"\nGetVariable\nSetMember\n";
}
std::string prop_flags(int set, int clear) {
    return "Push " + std::to_string(clear) + ", " + std::to_string(set) + ", \"v\"\n" + kGlobal +
           "Push 4, \"ASSetPropFlags\"\nCallFunction\nPop\n";
}

// Every change along the chain that alters what a lookup finds: a variable
// added to, shadowing in and removed from the timeline (in either case), a
// call's own local, the timeline's prototype replaced and a prototype
// gaining the name, the holder's value changed, its entry hidden, shown
// again (by its flags, by a store) and removed; a timeline variable turned
// into a getter.
TEST(LookupCache, ChangesAlongTheChainAreSeenAtOnce) {
    const std::string getter =
        "DefineFunction2 \"getv\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n Push \"getter\"\n"
        " Return\n}\n"
        "Push null, \"getv\"\nGetVariable\nPush \"v\", 3\n" +
        std::string(kThis) + "Push \"addProperty\"\nCallMethod\nPop\n";
    const std::vector<Step> steps = {
        {"global", set_global_v("global") +
                       "Push \"p1\", 0\nInitObject\nSetVariable\nPush \"p2\", \"v\", \"p2\", 1\nInitObject\n"
                       "SetVariable\nPush \"p3\", 0\nInitObject\nSetVariable\n"},
        {"on the timeline", "Push \"v\", \"clip\"\nSetVariable\n"},
        {"a call's local", "", "true"},
        {"removed from the timeline", "Push \"v\"\nDelete2\nPop\n"},
        {"other case on the timeline", "Push \"V\", \"upper\"\nSetVariable\n"},
        {"other case removed", "Push \"V\"\nDelete2\nPop\n"},
        {"prototype replaced", set_this_proto("p1")},
        {"prototype gains it", "Push \"p1\"\nGetVariable\nPush \"v\", \"p1\"\nSetMember\n"},
        {"prototype replaced again", set_this_proto("p2")},
        {"prototype without it", set_this_proto("p3")},
        {"value changed", set_global_v("changed")},
        {"hidden below 10", prop_flags(0x4000, 0)},
        {"shown", prop_flags(0, 0x4000)},
        {"hidden again", prop_flags(0x4000, 0)},
        {"shown by a store", set_global_v("stored")},
        {"on the timeline again", "Push \"v\", \"clip2\"\nSetVariable\n"},
        {"a getter", getter},
        {"getter removed", "Push \"v\"\nDelete2\nPop\n"},
        {"removed", std::string(kGlobal) + "Push \"v\"\nDelete\nPop\n"},
    };
    for (const uint8_t version : {6, 8, 10}) {
        const auto got = run_steps(steps, version);
        ASSERT_EQ(got.size(), steps.size());
        const bool folds = version < 7;
        // Undefined as text: empty below SWF 7.
        const std::string undefined = version < 7 ? "" : "undefined";
        const std::vector<std::string> expected = {"global",
                                                   "clip",
                                                   "clip",
                                                   "global",
                                                   folds ? "upper" : "global",
                                                   "global",
                                                   "global",
                                                   "p1",
                                                   "p2",
                                                   "global",
                                                   "changed",
                                                   version < 10 ? undefined : "changed",
                                                   "changed",
                                                   version < 10 ? undefined : "changed",
                                                   "stored",
                                                   "clip2",
                                                   "getter",
                                                   "stored",
                                                   undefined};
        for (size_t i = 0; i < steps.size(); ++i) {
            ASSERT_EQ(got[i].size(), 9u) << steps[i].what;
            for (size_t j = 0; j < got[i].size(); ++j) {
                // r(true) reads its own local; the other probes the chain's v.
                const bool own_local = std::string(steps[i].r_flag) == "true" && j % 3 == 2;
                const std::string want = own_local ? "local" : expected[i];
                EXPECT_EQ(got[i][j], want) << steps[i].what << ", SWF " << int(version) << ", line " << j;
            }
        }
    }
}

// A function redefined under its name (DefineFunction2 again, an assignment)
// is the one a cached call finds next.
TEST(LookupCache, ARedefinedFunctionIsCalled) {
    auto define = [](const char* result) {
        return std::string("DefineFunction2 \"g\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n") +
               " Push \"" + result + "\"\n Return\n}\n";
    };
    const std::string call3 =
        "Push 0, \"callg\"\nCallFunction\nPop\nPush 0, \"callg\"\nCallFunction\nPop\nPush 0, \"callg\"\n"
        "CallFunction\nPop\n";
    const std::string program =
        "ConstantPool \"g\"\n"
        "DefineFunction2 \"callg\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n"
        " Push 0, c:0\n CallFunction\n Push 1, \"trace\"\n CallFunction\n Pop\n}\n" +
        define("one") + call3 + define("two") + call3 +
        "DefineFunction2 regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n Push \"three\"\n Return\n}\n"
        "StoreRegister 0\nPop\nPush \"g\", r:0\nSetVariable\n" +
        call3;
    for (const uint8_t version : {6, 10})
        EXPECT_EQ(run_program(program, version).joined(), "one\none\none\ntwo\ntwo\ntwo\nthree\nthree\nthree\n")
            << int(version);
}

// Inside a with body run again and again, the with object's variable comes
// and goes before the timeline's; calls made there keep their own chains.
TEST(LookupCache, WithBodiesSeeTheirObjectChange) {
    const std::string program =
        "ConstantPool \"v\", \"i\"\n"
        "Push \"v\", \"clip\"\nSetVariable\nPush \"o\", 0\nInitObject\nSetVariable\n"
        "DefineFunction2 \"p\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n" +
        std::string(kProbe) +
        "}\n"
        "Push c:1, 0\nSetVariable\n"
        "top:\n"
        // i == 3: o gains v; i == 6: o loses it.
        "Push c:1\nGetVariable\nPush 3\nEquals2\nNot\nIf keep\nPush \"o\"\nGetVariable\nPush \"v\", "
        "\"with\"\nSetMember\n"
        "keep:\n"
        "Push c:1\nGetVariable\nPush 6\nEquals2\nNot\nIf keep2\nPush \"o\"\nGetVariable\nPush \"v\"\nDelete\nPop\n"
        "keep2:\n"
        "Push \"o\"\nGetVariable\nWith {\n" +
        kProbe +
        " Push 0, \"p\"\n CallFunction\n Pop\n}\n"
        "Push c:1, c:1\nGetVariable\nIncrement\nSetVariable\n"
        "Push c:1\nGetVariable\nPush 9\nLess2\nIf top\n";
    for (const uint8_t version : {6, 10}) {
        const auto out = run_program(program, version);
        ASSERT_EQ(out.traces.size(), 18u) << out.joined();
        for (size_t i = 0; i < out.traces.size(); ++i) {
            const size_t iteration = i / 2;
            const bool in_with = i % 2 == 0;
            const char* want = in_with && iteration >= 3 && iteration < 6 ? "with|with" : "clip|clip";
            EXPECT_EQ(out.traces[i], want) << "line " << i << ", SWF " << int(version);
        }
    }
}

// The cache fills where the chain is plain (so the programs above read from
// it) and the answer follows the holder's slot; it stays empty for names
// made afresh and for getters, and a new definition in front is found.
TEST(LookupCache, FillsOnPlainChainsAndFollowsChanges) {
    using namespace pennon_core::avm1;
    pennon_gc::Arena<avm1_machine_test::Root> arena([](pennon_gc::Mutation& mc) {
        return avm1_machine_test::Root{pennon_common::avm_string::AvmStringInterner::make(mc)};
    });
    arena.mutate([&](pennon_gc::Mutation& mc, avm1_machine_test::Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        Avm1 rt(mc, strings);
        Context context(strings, rt.host, &rt.index_names);
        const GlobalEnv& env = rt.env7;
        const Object clip = Object::new_plain(mc, Value::object(env.object_proto));
        Activation act(context, 10);
        act.avm1 = &rt;
        act.scope = Scope::make(mc, env.global_scope, ScopeKind::Target, clip);
        const AvmString name = strings.intern(AvmString::new_utf8(mc, "v"));
        env.global.define_value(mc, name, Value::number(1), 0);

        ScopeLookupCache cache;
        auto read = [&](AvmString n, ScopeLookupCache& c) {
            auto r = detail::get_variable_cached(act, n, c);
            return r && r->value.is_number() ? r->value.get_number() : -1.0;
        };
        EXPECT_EQ(read(name, cache), 1);
        EXPECT_EQ(cache.name, name.repr().get());
        EXPECT_EQ(cache.holder, env.global);
        env.global.define_value(mc, name, Value::number(2), 0);  // the same entry, a new value
        EXPECT_EQ(read(name, cache), 2);
        clip.define_value(mc, name, Value::number(3), 0);  // in front of the holder
        EXPECT_EQ(read(name, cache), 3);
        EXPECT_EQ(cache.holder, clip);

        ScopeLookupCache fresh;
        EXPECT_EQ(read(AvmString::new_utf8(mc, "v"), fresh), 3);
        EXPECT_EQ(fresh.name, nullptr);

        const Object getter = FunctionObject::build(
            mc, FunctionData::of_native([](Activation&, Object, std::span<const Value>) -> Result<Value> {
                return Value::number(4);
            }),
            std::nullopt, std::nullopt);
        clip.add_property(mc, name, getter, std::nullopt, 0);
        ScopeLookupCache through_getter;
        EXPECT_EQ(read(name, through_getter), 4);
        EXPECT_EQ(through_getter.name, nullptr);
        EXPECT_EQ(read(name, cache), 4);
    });
}

// A function that reads its arguments object after its parameter, called in
// a loop through a pooled name: making `arguments` in the call's local scope
// starts no new epoch, so the call site's entry keeps holding (each call
// undoing it sent every call through the general lookup and frame).
TEST(LookupCache, ReadingArgumentsLeavesTheCallersEntryHolding) {
    auto program = [](int calls) {
        return "ConstantPool \"f\", \"n\", \"i\", \"arguments\", \"length\", \"s\"\n"
               "DefineFunction \"f\" (n) {\n Push c:1\n GetVariable\n Push c:3\n GetVariable\n Push c:4\n"
               " GetMember\n Add2\n Push c:1\n GetVariable\n Add2\n Return\n}\n"
               "Push c:2, 0\nSetVariable\nPush c:5, 0\nSetVariable\ntop:\nPush c:2\nGetVariable\nPush " +
               std::to_string(calls) +
               "\nLess2\nNot\nIf done\nPush c:5, c:5\nGetVariable\nPush c:2\nGetVariable\nPush 1, c:0\n"
               "CallFunction\nAdd2\nSetVariable\nPush c:2, c:2\nGetVariable\nIncrement\nSetVariable\nJump top\n"
               "done:\nPush c:5\nGetVariable\nPush 1, \"trace\"\nCallFunction\nPop\n";
    };
    for (const uint8_t version : {7, 10}) {
        auto epochs = [&](int calls) {
            const uint64_t before = pennon_core::avm1::lookup_epoch();
            const auto r = run_program(program(calls), version);
            const uint64_t grown = pennon_core::avm1::lookup_epoch() - before;
            EXPECT_EQ(r.joined(), std::to_string(calls * calls) + "\n") << calls;
            return grown;
        };
        const uint64_t one = epochs(1);
        const uint64_t many = epochs(200);
        EXPECT_LT(many, one + 10) << int(version);
    }
}

// The first __resolve anywhere turns every cached lookup off for good (last
// here: the mark is process-wide).
TEST(LookupCache, AResolveHandlerIsAskedOnceDefined) {
    const std::string resolver =
        "DefineFunction2 \"res\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper (r:1 n) {\n"
        " Push \"resolved \", r:1\n StringAdd\n Return\n}\n" +
        std::string(kGlobal) + "Push \"__resolve\", \"res\"\nGetVariable\nSetMember\n";
    const std::vector<Step> steps = {
        {"global", set_global_v("global")},
        {"removed", std::string(kGlobal) + "Push \"v\"\nDelete\nPop\n"},
        {"__resolve", resolver},
    };
    for (const uint8_t version : {6, 10}) {
        const auto got = run_steps(steps, version);
        ASSERT_EQ(got.size(), steps.size());
        const std::string expected[] = {"global", version < 7 ? "" : "undefined", "resolved v"};
        for (size_t i = 0; i < steps.size(); ++i)
            for (const std::string& line : got[i]) EXPECT_EQ(line, expected[i]) << steps[i].what;
    }
}

}  // namespace

}  // namespace lookup_cache_test
