// Collections inside a long script: the run-time record lives in the arena's
// root, as the player keeps it, and a frame script that may collect checks,
// after each call that leaves megabytes of garbage, a value held in only one
// place of the machine's state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace avm1_collect_within_test {

using namespace pennon_core::avm1;

struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    std::unique_ptr<Avm1> avm1;
    void trace(pennon_gc::Tracer& t) const {
        interner.trace(t);
        if (avm1) avm1->trace(t);
    }
};

Result<Value> print(Activation& activation, Object, std::span<const Value> args) {
    const Value v = args.empty() ? Value() : args[0];
    const AvmString s = PENNON_TRY(v.coerce_to_string(activation));
    activation.avm1->emit_trace(fmt::format("{}", s));
    return Value();
}

struct Ran {
    std::string traces;
    uint64_t collections = 0;
};

// Runs the program as a frame script the player lets collect, in one
// mutate; then `after` with the arena.
Ran run_collectable(const std::string& source, uint8_t version,
                    const std::function<void(pennon_gc::Arena<Root>&)>& after = {}) {
    Ran out;
    auto bytes = avm1asm::assemble_block(source);
    if (!bytes) {
        out.traces = "assembly failed: " + bytes.error().to_string();
        return out;
    }
    const auto data = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    pennon_gc::Arena<Root> arena([](pennon_gc::Mutation& mc) {
        return Root{pennon_common::avm_string::AvmStringInterner::make(mc), nullptr};
    });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        root.avm1 = std::make_unique<Avm1>(mc, strings);
        Avm1& rt = *root.avm1;
        rt.trace_output = [&](std::string_view line) { out.traces += std::string(line) + "\n"; };
        Context context(strings, rt.host, &rt.index_names);
        for (GlobalEnv* env : {&rt.env6, &rt.env7})
            env->global.define_value(
                mc, AvmString::new_ascii_static(mc, "trace"),
                Value::object(FunctionObject::build(mc, FunctionData::of_native(print), std::nullopt, std::nullopt)),
                attr::DONT_ENUM);
        context.max_execution_duration = std::chrono::seconds(600);
        rt.run_frame_script(context, version, data, 0, data->size(), Object(), "[Frame]", true);
        out.collections = rt.collections_within;
    });
    if (after) after(arena);
    return out;
}

// Sixty thousand objects of two properties: more garbage than the first
// collection inside a script waits for.
const std::string kChurn =
    "DefineFunction2 \"churn\" regs=2 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n"
    " Push 0\n StoreRegister 1\n Pop\n"
    "ctop:\n"
    " Push r:1, 60000\n Less2\n Not\n If cdone\n"
    " Push \"a\", r:1, \"b\", \"x\", 2\n InitObject\n Pop\n"
    " Push r:1\n Increment\n StoreRegister 1\n Pop\n Jump ctop\n"
    "cdone:\n"
    "}\n";
const std::string kCallChurn = "Push 0, \"churn\"\nCallFunction\nPop\n";
const std::string kTrace = "Push 1, \"trace\"\nCallFunction\nPop\n";
// An object {a: prefix + 7} made at run time, its text too.
std::string fresh(const std::string& prefix, int n) {
    return "Push \"a\", \"" + prefix + "\", " + std::to_string(n) + "\nAdd2\nPush 1\nInitObject\n";
}

TEST(Avm1CollectWithin, EveryLiveValueSurvivesCollectionsInsideTheScript) {
    // Each check twice: the top level runs from its bytes first, decoded
    // after the jump back.
    const std::string program =
        kChurn +
        // The arguments of a call not made yet, read through `arguments`
        // made after the callee's own garbage (they wait in the call).
        "DefineFunction \"args\" () {\n" + kCallChurn +
        " Push \"arguments\"\n GetVariable\n Push 0\n GetMember\n Push \"a\"\n GetMember\n Return\n}\n"
        // A register of the call.
        "DefineFunction2 \"reg\" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n" +
        fresh("r", 2) + " StoreRegister 2\n Pop\n" + kCallChurn +
        " Push r:2, \"a\"\n GetMember\n Return\n}\n"
        // A variable of the call's local scope.
        "DefineFunction \"local\" () {\n Push \"l\"\n" +
        fresh("l", 3) + " DefineLocal\n" + kCallChurn +
        " Push \"l\"\n GetVariable\n Push \"a\"\n GetMember\n Return\n}\n"
        // A named parameter set in the body (it waits in the call's frame
        // from SWF 7, the argument it came as dropped).
        "DefineFunction \"p\" (x) {\n Push \"x\"\n" +
        fresh("p", 7) + " SetVariable\n" + kCallChurn +
        " Push \"x\"\n GetVariable\n Push \"a\"\n GetMember\n Return\n}\n"
        // A named parameter that waits in the call's frame, read after the
        // garbage (from SWF 7 the call's frame holds it, no local scope).
        "DefineFunction \"wp\" (x) {\n" +
        kCallChurn +
        " Push \"x\"\n GetVariable\n Push \"a\"\n GetMember\n Return\n}\n"
        // `arguments` made while the parameter waits, held by the call's
        // frame alone across the garbage; its element, the frame's copy.
        "DefineFunction \"wa\" (x) {\n Push \"arguments\"\n GetVariable\n Push \"k\"\n" +
        fresh("z", 5) + " SetMember\n" + kCallChurn +
        " Push \"arguments\"\n GetVariable\n Push \"k\"\n GetMember\n Push \"a\"\n GetMember\n"
        " Push \"arguments\"\n GetVariable\n Push 0\n GetMember\n Push \"a\"\n GetMember\n Add2\n Return\n}\n"
        // `arguments` preloaded into a register, and beside it a named
        // parameter waiting in the call's frame: the second argument held
        // by the object alone, the first by the parameter, read after the
        // garbage (twice the churn: a collection lands inside).
        "DefineFunction2 \"pa\" regs=2 flags=PreloadArguments|SuppressThis|SuppressSuper (x) {\n" +
        kCallChurn + kCallChurn +
        " Push r:1, 1\n GetMember\n Push \"a\"\n GetMember\n Push \"x\"\n GetVariable\n Push \"b\"\n GetMember\n"
        " Add2\n Return\n}\n"
        // A constructor's this.
        "DefineFunction \"K\" () {\n" +
        kCallChurn +
        " Push \"this\"\n GetVariable\n Push \"v\", \"k\", 5\n Add2\n SetMember\n}\n"
        "DefineFunction2 \"S\" flags=SuppressThis|SuppressArguments|SuppressSuper () {\n" +
        kCallChurn + kCallChurn +
        "}\n"
        // A method's this, held by nothing else.
        "DefineFunction \"m\" () {\n" +
        kCallChurn + " Push \"this\"\n GetVariable\n Push \"a\"\n GetMember\n Return\n}\n" +
        "Push \"round\", 0\nDefineLocal\n"
        "top:\n"
        // The operand stack.
        + fresh("s", 1) + kCallChurn + "Push \"a\"\nGetMember\n" + kTrace +
        // The arguments being built: the first pushed waits on the stack
        // while the second is made.
        "Push 0, \"churn\"\nCallFunction\n" + fresh("g", 1) + "Push 2, \"args\"\nCallFunction\n" + kTrace +
        "Push 0, \"reg\"\nCallFunction\n" + kTrace + "Push 0, \"local\"\nCallFunction\n" + kTrace +
        "Push 0, 1, \"p\"\nCallFunction\n" + kTrace + fresh("q", 4) + "Push 1, \"wp\"\nCallFunction\n" + kTrace +
        fresh("y", 3) + "Push 1, \"wa\"\nCallFunction\n" + kTrace + fresh("c", 6) +
        "Push \"b\", \"d\", 2\nAdd2\nPush 1\nInitObject\nPush 2, \"pa\"\nCallFunction\n" + kTrace +
        "Push 0, \"K\"\nNewObject\nPush \"v\"\nGetMember\n" + kTrace +
        // The object a constructor that suppresses `this` makes: held by
        // the construction alone while the constructor runs (twice the
        // churn: a collection lands inside).
        "Push 0, \"S\"\nNewObject\nPush \"S\"\nGetVariable\nInstanceOf\n" + kTrace +
        // {a: "m4", m: m}.m()
        "Push \"a\", \"m\", 4\nAdd2\nPush \"m\", \"m\"\nGetVariable\nPush 2\nInitObject\n"
        "Push 0\nStackSwap\nPush \"m\"\nCallMethod\n" +
        kTrace +
        // The object of a with body.
        fresh("w", 6) + "With {\n" + kCallChurn + " Push \"a\"\n GetVariable\n" + kTrace +
        "}\n"
        // A global register.
        + fresh("G", 8) + "StoreRegister 3\nPop\n" + kCallChurn + "Push r:3, \"a\"\nGetMember\n" + kTrace +
        // A value thrown past a finally body that makes garbage.
        "Try {\n Try {\n" + fresh("t", 9) + "  Throw\n } finally {\n" + kCallChurn + " }\n} catch \"e\" {\n" +
        " Push \"e\"\n GetVariable\n Push \"a\"\n GetMember\n" + kTrace + "}\n" +
        "Push \"round\", \"round\"\nGetVariable\nIncrement\nSetVariable\n"
        "Push \"round\"\nGetVariable\nPush 2\nLess2\nIf top\n";
    const std::string once = "s1\ng1\nr2\nl3\np7\nq4\nz5y3\nc6d2\nk5\ntrue\nm4\nw6\nG8\nt9\n";
    for (const uint8_t version : {uint8_t{6}, uint8_t{8}, uint8_t{10}}) {
        SCOPED_TRACE(static_cast<int>(version));
        const Ran r = run_collectable(program, version);
        EXPECT_EQ(r.traces, once + once);
        // Every check but the finally body's came after a collection.
        EXPECT_GE(r.collections, 20u);
    }
}

}  // namespace avm1_collect_within_test

namespace avm1_collect_within_test {

TEST(Avm1CollectWithin, NoCollectionInsideANativesCallback) {
    // The comparator empties the array: sort's own list alone holds the
    // elements while each call makes megabytes of garbage, so no collection
    // may run inside it (a parameter-reading DefineFunction and a
    // DefineFunction2, both of the plain call frames).
    for (const std::string& cmp :
         {std::string("DefineFunction \"cmp\" (x, y) {\n"),
          std::string("DefineFunction2 \"cmp\" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper "
                      "(r:1 x, r:2 y) {\n")}) {
        const bool regs = cmp.find("DefineFunction2") != std::string::npos;
        const std::string x = regs ? " Push r:1\n" : " Push \"x\"\n GetVariable\n";
        const std::string y = regs ? " Push r:2\n" : " Push \"y\"\n GetVariable\n";
        const std::string program = kChurn + cmp + " Push \"a\"\n GetVariable\n Push \"length\", 0\n SetMember\n" +
                                    kCallChurn + x + " Push \"a\"\n GetMember\n" + y +
                                    " Push \"a\"\n GetMember\n Subtract\n Return\n}\n"
                                    "Push \"a\"\n" +
                                    fresh("", 3) + fresh("", 1) + fresh("", 2) +
                                    "Push 3\nInitArray\nSetVariable\n"
                                    "Push \"cmp\"\nGetVariable\nPush 1, \"a\"\nGetVariable\nPush \"sort\"\nCallMethod\n"
                                    "Pop\n"
                                    "Push \"a\"\nGetVariable\nPush 0\nGetMember\nPush \"a\"\nGetMember\n"
                                    "Push \"a\"\nGetVariable\nPush 1\nGetMember\nPush \"a\"\nGetMember\nAdd2\n"
                                    "Push \"a\"\nGetVariable\nPush 2\nGetMember\nPush \"a\"\nGetMember\nAdd2\n" +
                                    kTrace + kCallChurn + "Push \"a\"\nGetVariable\nPush \"length\"\nGetMember\n" +
                                    kTrace;
        for (const uint8_t version : {uint8_t{6}, uint8_t{8}, uint8_t{10}}) {
            SCOPED_TRACE(cmp + std::to_string(version));
            const Ran r = run_collectable(program, version);
            EXPECT_EQ(r.traces, "123\n3\n");
            // The frame script itself collects after the sort.
            EXPECT_GE(r.collections, 1u);
        }
    }
}

}  // namespace avm1_collect_within_test

namespace avm1_collect_within_test {

// Objects held by nothing but an array's run of elements (pushed one by one,
// and a literal made whole) survive the collections of the churn after them.
TEST(Avm1CollectWithin, AnArraysRunOfElementsHoldsItsValues) {
    const std::string push = "Push 1, \"a\"\nGetVariable\nPush \"push\"\nCallMethod\nPop\n";
    const std::string program = kChurn + "Push \"a\", 0\nInitArray\nSetVariable\n" + fresh("e", 1) + push +
                                fresh("e", 2) + push + "Push \"b\"\n" + fresh("l", 3) + fresh("l", 2) +
                                "Push 2\nInitArray\nSetVariable\n" + kCallChurn + kCallChurn +
                                "Push \"a\"\nGetVariable\nPush 0\nGetMember\nPush \"a\"\nGetMember\n"
                                "Push \"a\"\nGetVariable\nPush 1\nGetMember\nPush \"a\"\nGetMember\nAdd2\n"
                                "Push \"b\"\nGetVariable\nPush 0\nGetMember\nPush \"a\"\nGetMember\nAdd2\n"
                                "Push \"b\"\nGetVariable\nPush 1\nGetMember\nPush \"a\"\nGetMember\nAdd2\n" +
                                kTrace;
    for (const uint8_t version : {uint8_t{6}, uint8_t{8}, uint8_t{10}}) {
        SCOPED_TRACE(static_cast<int>(version));
        const Ran r = run_collectable(program, version);
        EXPECT_EQ(r.traces, "e1e2l2l3\n");
        EXPECT_GE(r.collections, 1u);
    }
}

}  // namespace avm1_collect_within_test

namespace avm1_collect_within_test {

// apply's literal list, kept by the machine alone once the call has read it
// while the script makes megabytes of garbage (no collection runs inside a
// native's call), then written with the next pass's object; kept through a
// whole collection after the script (SWF 7 and later, where apply reads the
// list itself).
TEST(Avm1CollectWithin, ApplysKeptListSurvivesCollections) {
    const std::string program =
        kChurn +
        "DefineFunction \"fn\" (x) {\n Push \"x\"\n GetVariable\n Push \"a\"\n GetMember\n Return\n}\n"
        "Push \"i\", 0\nSetVariable\ntop:\n"
        "Push \"a\", \"v\", \"i\"\nGetVariable\nAdd2\nPush 1\nInitObject\nPush 1\nInitArray\n"
        "Push null, 2, \"fn\"\nGetVariable\nPush \"apply\"\nCallMethod\n" +
        kTrace + kCallChurn +
        "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nPush \"i\"\nGetVariable\nPush 4\nLess2\nIf top\n";
    for (const uint8_t version : {uint8_t{6}, uint8_t{8}, uint8_t{10}}) {
        SCOPED_TRACE(static_cast<int>(version));
        // After a whole collection, the kept array, the object it holds and
        // that object's text are what dropping it lets the next one free.
        bool kept = false;
        size_t freed = 0;
        const Ran r = run_collectable(program, version, [&](pennon_gc::Arena<Root>& arena) {
            arena.collect_all();
            const size_t before = arena.core().live_objects();
            arena.mutate([&](pennon_gc::Mutation&, Root& root) {
                kept = static_cast<bool>(root.avm1->apply_list.spare);
                root.avm1->apply_list.spare = Object();
            });
            arena.collect_all();
            freed = before - arena.core().live_objects();
        });
        EXPECT_EQ(r.traces, "v0\nv1\nv2\nv3\n");
        EXPECT_GE(r.collections, 3u);
        EXPECT_EQ(kept, version >= 7);
        EXPECT_EQ(freed, kept ? 3u : 0u);
    }
}

}  // namespace avm1_collect_within_test
