// The call stack: nesting, the start of a run, and release on every exit.
#include <gtest/gtest.h>

#include "arena_fixture.hpp"
#include "base/panic.hpp"
#include "core/avm2/call_stack.hpp"
#include "core/avm2/class.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/stack.hpp"
#include "core/avm2/translation_unit.hpp"
#include "swf/avm2/types.hpp"
#include "wstr/format.hpp"

namespace call_stack_test {

using namespace pennon_core::avm2;

namespace {

struct CallStackTest : avm2_test::ArenaTest {};

// A call in the shape the entry points take: frame first, then the entry,
// both released on every exit, also when the body fails.
Result<int> call(Stack& values, CallStack& calls, std::span<const Method> chain, std::vector<bool>& starts,
                 size_t fail_at) {
    // The frame comes back as a Result, and a failure leaves before the entry exists, so there is
    // nothing to pop.
    auto frame = values.place_native_frame(3);
    PENNON_TRY_VOID(frame);
    // From here on the entry pops its method when it goes out of scope, but the frame is released
    // by hand below. A new early return between the two would leave the frame on the value stack.
    CallStackEntry entry(calls, chain[0]);
    // Recorded on the way in, so starts[0] belongs to the outermost call.
    starts.push_back(entry.starts_run());
    Result<int> r = 1;
    // The chain loses one method per level, so with 5 methods and fail_at 2 the body fails when 3
    // are left, in the third call. The SIZE_MAX test is needed because adding 1 to it wraps to 0.
    if (chain.size() == fail_at + 1 && fail_at != SIZE_MAX) r = fail(Error::host("body failed"));
    else if (chain.size() > 1) {
        r = call(values, calls, chain.subspan(1), starts, fail_at);
        // The innermost call gives 1 and each caller adds one, so five calls give 5; an error
        // passes up unchanged.
        if (r) ++*r;
    }
    // Deeper calls have popped themselves by now, also after a failure, so this call's own method
    // is on top again.
    EXPECT_EQ(calls.methods().back(), chain[0]);
    values.release(*frame);
    return r;
}

TEST_F(CallStackTest, NestedCallsMarkOneRunAndLeaveNothing) {
    arena.mutate([&](pennon_gc::Mutation& mc, avm2_test::Root&) {
        std::vector<Method> chain;
        // Five separate methods, so that the check of the top entry can tell the levels apart.
        for (uint32_t i = 0; i < 5; ++i) {
            MethodData d;
            d.index = i;
            chain.push_back(Method::make(mc, std::move(d)));
        }
        Stack values;
        CallStack calls;
        // Both rounds use the same two stacks: an entry left by the first would make starts[0]
        // false in the second.
        for (size_t fail_at : {SIZE_MAX, size_t{2}}) {
            std::vector<bool> starts;
            const Result<int> r = call(values, calls, chain, starts, fail_at);
            EXPECT_EQ(r.has_value(), fail_at == SIZE_MAX);
            if (r) {
                EXPECT_EQ(*r, 5);
            }
            ASSERT_FALSE(starts.empty());
            EXPECT_TRUE(starts[0]) << "a push on an empty stack starts a run";
            for (size_t i = 1; i < starts.size(); ++i) EXPECT_FALSE(starts[i]);
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(values.length(), 0u);
        }
    });
}

// Names of methods in stack traces, by what binds them.
TEST_F(CallStackTest, TraceLines) {
    arena.mutate([&](pennon_gc::Mutation& mc, avm2_test::Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        namespace abc = swf::avm2::types;
        auto file = std::make_shared<abc::AbcFile>();
        // Counted from 1, index 2 is helper and index 3 is lambda, so ABC methods 1 and 3 carry
        // those names.
        file->constant_pool.strings = {"", "helper", "lambda"};
        // ABC methods 0..5: names by pool index (1-based; 0 none; 9 outside).
        for (uint32_t name : {0u, 2u, 1u, 3u, 9u, 0u}) {
            abc::Method m;
            m.name = abc::Index<abc::String>(name);
            file->methods.push_back(m);
        }
        TranslationUnitData ud;
        ud.abc = file;
        const TranslationUnit unit = TranslationUnit::make(mc, std::move(ud));
        // Every call makes a new Method, even for an index used before, so binding one of them
        // leaves the others unbound.
        auto method = [&](uint32_t index, bool function = false) {
            MethodData d;
            d.unit = unit;
            d.index = index;
            d.is_function = function;
            return Method::make(mc, std::move(d));
        };
        auto atom = [&](const char* s) { return AvmString::new_utf8(mc, s); };
        const Namespace pkg =
            Namespace::make_public(mc, strings.intern_wstr(WStr::from_latin1("a.b")), ApiVersion::AllVersions);
        const Namespace pub =
            Namespace::make_public(mc, strings.intern_wstr(WStr::from_latin1("")), ApiVersion::AllVersions);
        const Namespace priv = Namespace::make(mc, Namespace::Kind::Private, {});

        // The four made from index 5 have no ABC name, so what their lines show must come from a
        // trait or from their role in the class. helper is the opposite: no trait of Box holds it,
        // and its name comes from the ABC method.
        const Method run = method(5), get_x = method(5), helper = method(1), cinit = method(5), init = method(5);
        ClassData id;
        id.name = QName{pkg, atom("Box")};
        id.instance_init = init;
        id.traits = std::vector<Trait>{};
        Trait t;
        t.kind = Trait::Kind::Method;
        t.method = run;
        t.name = QName{pub, atom("run")};
        id.traits->push_back(t);
        const Class box = Class::make(mc, std::move(id));
        ClassData cd;
        cd.name = QName{pkg, atom("Box$")};
        cd.instance_init = cinit;
        const Class box_c = Class::make(mc, std::move(cd));
        link_classes(mc, box, box_c);
        ClassData hd;
        hd.name = QName{priv, atom("Hidden")};
        hd.traits = std::vector<Trait>{};
        // The trait was copied into Box's list, so the same variable can be filled again for the
        // getter, which shows as "get x".
        t.kind = Trait::Kind::Getter;
        t.method = get_x;
        t.name = QName{priv, atom("x")};
        hd.traits->push_back(t);
        const Class hidden = Class::make(mc, std::move(hd));
        ClassData gd;
        gd.name = QName{Namespace::any(), atom("global")};
        // This type sets the script's class apart: its initialiser prints as "global$init()",
        // where Box's prints as the plain class name.
        gd.builtin_type = BuiltinType::ScriptGlobal;
        const Method script_init = method(0);
        gd.instance_init = script_init;
        const Class global = Class::make(mc, std::move(gd));

        // Classes hold their methods and methods point back to their class, so the back pointers
        // are set once all the classes exist.
        auto bind = [&](Method m, Class c) { m.write(mc).bound_class = c; };
        bind(run, box);
        bind(init, box);
        bind(cinit, box_c);
        bind(get_x, hidden);
        bind(helper, box);
        bind(script_init, global);

        // A method with no class prints by its is_function flag: method 2 gives
        // "Function/<anonymous>()" with it and "MethodInfo-2()" without. A function with no name
        // index at all, method 0, also falls back to its number.
        const struct {
            Method m;
            const char* line;
        } cases[] = {
            {run, "a.b::Box/run()"},
            {get_x, "Hidden/get x()"},
            {helper, "a.b::Box/helper()"},
            {init, "a.b::Box()"},
            {cinit, "a.b::Box$cinit()"},
            {script_init, "global$init()"},
            {method(3, true), "Function/lambda()"},
            {method(1, true), "Function/helper()"},
            {method(2, true), "Function/<anonymous>()"},
            {method(4, true), "Function/<anonymous>()"},
            {method(0, true), "MethodInfo-0()"},
            {method(2), "MethodInfo-2()"},
        };
        for (const auto& c : cases) {
            // A new stack for each case, so the trace holds exactly one line.
            CallStack calls;
            calls.push(c.m);
            EXPECT_EQ(fmt::format("{}", calls.display(mc).as_wstr()), std::string("\n\tat ") + c.line);
        }
        CallStack calls;
        EXPECT_TRUE(calls.display(mc).as_wstr().len() == 0);
        calls.push(script_init);
        calls.push(run);
        // The latest call comes first, the reverse of the order of the pushes.
        EXPECT_EQ(fmt::format("{}", calls.display(mc).as_wstr()), "\n\tat a.b::Box/run()\n\tat global$init()");
    });
}

TEST(CallStack, PopWhenEmptyIsABug) {
    // An unmatched pop is a programming error, so it panics and does not return a Result.
    CallStack calls;
    EXPECT_THROW(calls.pop(), pennon::Panic);
}

}  // namespace

}  // namespace call_stack_test
