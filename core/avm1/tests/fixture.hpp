/*
 * Runs a callback on a fresh garbage-collected heap with what script values and activations need.
 * with_env builds the arena, then inside one mutation makes the string context, a TestHost and the
 * Context, and passes them on as an Env. The callback makes strings, objects and activations
 * through the Env and sets the TestHost's fields to choose the host's answers. An Env holds
 * references to with_env's locals, so neither it nor an object made through it may be kept after
 * the callback returns.
 */
#pragma once
// A fresh arena with the script strings and the index-name cache, and an
// activation of a chosen SWF version over a host without bytecode.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/value.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"
#include "wstr/utf8.hpp"

namespace avm1_test {

using namespace pennon_core::avm1;
using pennon_common::avm_string::AvmString;

struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    IndexNames index_names;
    // What the root does not trace can be collected, so both the interned strings and the index
    // names must be reported here.
    void trace(pennon_gc::Tracer& t) const {
        interner.trace(t);
        index_names.trace(t);
    }
};

// Gives a global object when one is set, and named children for clips.
class TestHost : public Host {
public:
    std::optional<Object> global;
    // Children of every clip, in render-list order.
    std::vector<std::pair<AvmString, Object>> children;

    std::optional<int32_t> depth;

    std::optional<Object> global_object(uint8_t) override { return global; }
    std::optional<int32_t> display_depth(Object) override { return depth; }
    std::vector<AvmString> child_names(Object) override {
        std::vector<AvmString> out;
        // Handed out from the last child to the first, so children a, b are listed as b, a.
        for (auto it = children.rbegin(); it != children.rend(); ++it) out.push_back(it->first);
        return out;
    }
    std::optional<Object> child_object(Object, WStr name, bool case_sensitive) override {
        // Searched in render-list order, so of two children with one name the earlier answers.
        for (auto& [n, o] : children)
            if (name_eq(n, name, case_sensitive)) return o;
        return std::nullopt;
    }
};

struct Env {
    pennon_gc::Mutation& mc;
    pennon_common::avm_string::StringContext& strings;
    Context& context;
    TestHost& host;

    Activation act(uint8_t version) { return Activation(context, version); }
    AvmString str(std::string_view s) { return AvmString::new_utf8(mc, s); }
    Value s(std::string_view t) { return Value::string(str(t)); }
    Object plain(std::optional<Value> proto = std::nullopt) { return Object::new_plain(mc, proto); }
    Object array() { return Object::new_impl(mc, std::nullopt, NativeObject::array()); }
    Object native(NativeFunction f) {
        return FunctionObject::build(mc, FunctionData::of_native(f), std::nullopt, std::nullopt);
    }
};

template <class F>
void with_env(F&& f) {
    pennon_gc::Arena<Root> arena([](pennon_gc::Mutation& mc) {
        return Root{pennon_common::avm_string::AvmStringInterner::make(mc), {}};
    });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        TestHost host;
        Context context(strings, host, &root.index_names);
        Env env{mc, strings, context, host};
        f(env);
    });
}

// The view may point into temporaries, so it is copied to a std::string within the same
// expression.
inline std::string utf8(pennon_wstr::WStr s) { return std::string(pennon_wstr::WStrToUtf8(s).to_utf8_lossy().view()); }

}  // namespace avm1_test
