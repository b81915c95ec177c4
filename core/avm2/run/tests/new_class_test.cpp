// NewClass over a class whose methods can't be bound (a method the script
// made a closure of first): the op fails with the binding's error, and the
// class keeps no object of it. A timeline object
// of that class was once made of such an object, its initialiser unbound,
// and the process ended ("Association should be initialized").
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/activation.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/tests/abc_builder.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"
#include "swfbuild/abc_code.hpp"

namespace new_class_test {

namespace {

using namespace pennon_core::avm2;
using avm2_test::AbcBuilder;
using pennon_common::avm_string::AvmStringInterner;
using pennon_common::avm_string::StringContext;
using swfbuild::CodeWriter;
namespace abc = swf::avm2::types;

enum : uint8_t {
    kGetLocal0 = 0xD0,
    kPushScope = 0x30,
    kGetLex = 0x60,
    kNewClass = 0x58,
    kNewFunction = 0x40,
    kPop = 0x29,
    kReturnVoid = 0x47,
};

struct Root {
    AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

TEST(NewClass, AClassWhoseMethodCantBeBoundKeepsNoObject) {
    set_error_message_table(&error_message_text);
    pennon_gc::Arena<Root> arena([](pennon_gc::Mutation& mc) { return Root{AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        StringContext strings(mc, root.interner);
        Context cx{strings};
        Avm2 m(cx);
        AbcBuilder b;
        const uint32_t object = b.qname("Object");
        // A's method f is a closure the script made first: a free function,
        // it can't be bound to A.
        const uint32_t a = b.add_class({b.qname("A"), object, {b.method_trait(b.qname("f"))}});
        const uint32_t f = b.f.instances[a].traits[0].kind.method.value;
        b.add_script({AbcBuilder::class_trait(b.qname("A"), a)});
        CodeWriter w;
        w.op(kGetLocal0).op(kPushScope);
        w.op(kNewFunction, f).op(kPop);
        w.op(kGetLex, object).op(kNewClass, a).op(kPop).op(kReturnVoid);
        const uint32_t init = b.f.scripts.back().init_method.value;
        abc::MethodBody body;
        body.method = abc::Index<abc::Method>(init);
        body.max_stack = 2;
        body.num_locals = 1;
        body.init_scope_depth = 0;
        body.max_scope_depth = 1;
        body.code = w.take();
        b.f.method_bodies.push_back(body);
        b.f.methods[init].body = abc::Index<abc::MethodBody>(static_cast<uint32_t>(b.f.method_bodies.size() - 1));
        // Every other method returns at once.
        for (uint32_t i = 0; i < b.f.methods.size(); ++i) {
            if (b.f.methods[i].body) continue;
            abc::MethodBody empty;
            empty.method = abc::Index<abc::Method>(i);
            empty.max_stack = 1;
            empty.num_locals = 1;
            empty.init_scope_depth = 0;
            empty.max_scope_depth = 1;
            CodeWriter r;
            r.op(kReturnVoid);
            empty.code = r.take();
            b.f.method_bodies.push_back(empty);
            b.f.methods[i].body = abc::Index<abc::MethodBody>(static_cast<uint32_t>(b.f.method_bodies.size() - 1));
        }
        const Domain stage = movie_domain(mc, cx.builtin_domain);
        const TranslationUnit u = unit_from_abc(mc, b.file(), stage, std::nullopt, false);
        auto s = load_script(cx, u, 0);
        ASSERT_TRUE(s);
        auto r = exec_bytecode(m, (*s)->init, ScopeChain{stage, {}}, Value::object((*s)->global),
                               cx.object_class_object, {}, FunctionObject());
        ASSERT_FALSE(r);
        const std::string text = describe_error(m, r.error());
        EXPECT_NE(text.find("Error #1107"), std::string::npos) << text;
        const auto made = load_class(cx, u, a);
        ASSERT_TRUE(made);
        EXPECT_TRUE((*made)->class_objects.empty());
    });
}

}  // namespace

}  // namespace new_class_test
