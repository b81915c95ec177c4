/*
 * Source text is assembled to bytes, the bytes run as one frame script in a garbage-collected
 * arena made for that run, and the results are copied into a plain Outcome. run_program takes text
 * and hands over to run_bytes, which builds the run-time, defines the tracing function, and calls
 * the two hooks around the script. The run-time and context end with the arena callback, so a hook
 * must copy out whatever it wants to keep.
 */
#pragma once
// Runs assembled programs on the run-time with a fresh arena and collects
// what they trace.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/runtime.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"

namespace avm1_machine_test {

using namespace pennon_core::avm1;

struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

struct Outcome {
    std::vector<std::string> traces;
    bool halted = false;
    // Values still on the stack at the end, including those a halted run left there.
    size_t stack_len = 0;
    // The script clock's count of actions when the program ended.
    uint32_t actions = 0;
    // Each line gets a newline, the last too: traces "a" and "b" give "a\nb\n", and no traces give
    // an empty string.
    std::string joined() const {
        std::string out;
        for (const auto& t : traces) out += t + "\n";
        return out;
    }
};

// Called before the program runs, with the run-time and the context.
using Setup = std::function<void(Avm1&, Context&)>;

// The programs' print: undefined reads "undefined" in every version, so
// outputs tell it from the empty string (the library's trace converts it
// by the version's rule).
inline Result<Value> print(Activation& activation, Object, std::span<const Value> args) {
    const Value v = args.empty() ? Value() : args[0];
    std::string text = "undefined";
    if (!v.is_undefined()) {
        auto s = v.coerce_to_string(activation);
        PENNON_TRY_VOID(s);
        text = fmt::format("{}", *s);
    }
    activation.avm1->emit_trace(text);
    return Value();
}

enum class Library { Run, Skip };

inline Outcome run_bytes(std::vector<uint8_t> bytes, uint8_t version, const Setup& setup = {},
                         Library library = Library::Run, const Setup& after = {}) {
    Outcome out;
    const auto data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        Avm1 rt(mc, strings);
        rt.trace_output = [&](std::string_view line) { out.traces.emplace_back(line); };
        Context context(strings, rt.host, &rt.index_names);
        if (library == Library::Run) rt.run_library_movie(context);
        // This comes after the library movie, so the definition here is the one the program finds,
        // and Library::Skip still leaves programs able to trace.
        for (GlobalEnv* env : {&rt.env6, &rt.env7}) {
            env->global.define_value(
                mc, AvmString::new_ascii_static(mc, "trace"),
                Value::object(FunctionObject::build(mc, FunctionData::of_native(print), std::nullopt, std::nullopt)),
                attr::DONT_ENUM);
        }
        // The library movie ran on this same context, so its count is cleared first. The setup
        // hook must follow the reset, or a counter it sets, such as 1999, would be lost.
        context.action_counter = 0;
        context.run_start = pennon_platform::now();
        if (setup) setup(rt, context);
        rt.run_frame_script(context, version, data, 0, data->size(), pennon_core::avm1::Object());
        if (after) after(rt, context);
        out.halted = rt.halted;
        out.stack_len = rt.stack_len();
        out.actions = context.action_counter;
    });
    return out;
}

inline Outcome run_program(std::string_view source, uint8_t version, const Setup& setup = {},
                           Library library = Library::Run, const Setup& after = {}) {
    auto bytes = avm1asm::assemble_block(source);
    // An assembly error comes back as a trace line, so comparing traces shows the message; neither
    // hook runs and halted stays false.
    if (!bytes) {
        Outcome out;
        out.traces.push_back("assembly failed: " + bytes.error().to_string());
        return out;
    }
    return run_bytes(std::move(*bytes), version, setup, library, after);
}

}  // namespace avm1_machine_test
