#pragma once
// A hand-assembled script initialiser run in a fresh machine: the tests of
// single ops build its code, and read its result (a value or an error) as
// text of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/activation.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/tests/machine_fixture.hpp"
#include "core/avm2/tests/abc_builder.hpp"
#include "swfbuild/abc_code.hpp"

namespace avm2_test {

struct BodyShape {
    uint32_t max_stack = 6;
    uint32_t num_locals = 2;
    uint8_t method_flags = 0;
    std::vector<swf::avm2::types::Exception> exceptions = {};
};

// The error's first line: its stack lines are not what op tests check.
inline std::string error_first_line(pennon_core::avm2::Avm2& m, pennon_core::avm2::Error& e) {
    const std::string text = pennon_core::avm2::describe_error(m, e);
    return text.substr(0, text.find('\n'));
}

// `emit(b, w)` writes the initialiser's code; `read(m, result)` gives the text
// the test compares.
template <class Emit, class Read>
std::string run_script_body(bool optimize, const BodyShape& shape, Emit&& emit, Read&& read) {
    using namespace pennon_core::avm2;
    namespace abc = swf::avm2::types;
    set_error_message_table(&error_message_text);
    std::string out;
    with_machine([&](Avm2& m) {
        Context& cx = m.cx;
        pennon_gc::Mutation& mc = cx.mc();
        m.optimize = optimize;
        AbcBuilder b;
        swfbuild::CodeWriter w;
        emit(b, w);
        b.add_script({});
        const uint32_t init = b.f.scripts.back().init_method.value;
        b.f.methods[init].flags |= shape.method_flags;
        abc::MethodBody body;
        body.method = abc::Index<abc::Method>(init);
        body.max_stack = shape.max_stack;
        body.num_locals = shape.num_locals;
        body.init_scope_depth = 0;
        body.max_scope_depth = 2;
        body.code = w.take();
        body.exceptions = shape.exceptions;
        b.f.method_bodies.push_back(body);
        b.f.methods[init].body = abc::Index<abc::MethodBody>(static_cast<uint32_t>(b.f.method_bodies.size() - 1));
        const Domain stage = movie_domain(mc, cx.builtin_domain);
        const TranslationUnit u = unit_from_abc(mc, b.file(), stage, std::nullopt, false);
        auto s = load_script(cx, u, 0);
        if (!s) {
            out = "the script did not load";
            return;
        }
        Result<Value> r = exec_bytecode(m, (*s)->init, ScopeChain{stage, {}}, Value::object((*s)->global),
                                        cx.object_class_object, {}, FunctionObject());
        out = read(m, r);
    });
    return out;
}

}  // namespace avm2_test
