#pragma once
// Runs assembled programs on the run-time with a fresh arena and collects
// what they trace.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "avm1asm/avm1asm.hpp"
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
    size_t stack_len = 0;
    std::string joined() const {
        std::string out;
        for (const auto& t : traces) out += t + "\n";
        return out;
    }
};

// Called before the program runs, with the run-time and the context.
using Setup = std::function<void(Avm1&, Context&)>;

inline Outcome run_bytes(std::vector<uint8_t> bytes, uint8_t version, const Setup& setup = {}) {
    Outcome out;
    const auto data = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        Avm1 rt(mc, strings);
        rt.trace_output = [&](std::string_view line) { out.traces.emplace_back(line); };
        Context context(strings, rt.host, &rt.index_names);
        if (setup) setup(rt, context);
        rt.run_frame_script(context, version, data, 0, data->size(), pennon_core::avm1::Object());
        out.halted = rt.halted;
        out.stack_len = rt.stack_len();
    });
    return out;
}

inline Outcome run_program(std::string_view source, uint8_t version, const Setup& setup = {}) {
    auto bytes = avm1asm::assemble_block(source);
    if (!bytes) {
        Outcome out;
        out.traces.push_back("assembly failed: " + bytes.error().to_string());
        return out;
    }
    return run_bytes(std::move(*bytes), version, setup);
}

}  // namespace avm1_machine_test
