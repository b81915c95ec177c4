#pragma once
// The same program run with its bytecode calls made directly and with every
// call the general one: a host that only forwards to the run-time's own
// makes each bytecode call from a native (and from the action loop) the
// general one, since no path that tests for the run-time's own host is
// taken.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <utility>

#include "core/avm1/tests/library_twin.hpp"
#include "core/avm1/tests/machine.hpp"

namespace avm1_general_calls {

using namespace pennon_core::avm1;
using avm1_machine_test::Outcome;

// Every question to the run-time's host, asked of it.
class ForwardingHost final : public Host {
public:
    explicit ForwardingHost(Host& to) : to_(to) {}
    Result<Value> exec_bytecode(Activation& caller, Object callee, const FunctionData& data, Value this_value,
                                uint8_t depth, std::span<const Value> args, CallReason reason,
                                uint32_t property_id) override {
        return to_.exec_bytecode(caller, callee, data, this_value, depth, args, reason, property_id);
    }
    std::optional<Object> global_object(uint8_t v) override { return to_.global_object(v); }
    std::optional<Object> resolve_clip(Activation& a, MovieClipReference r) override { return to_.resolve_clip(a, r); }
    std::optional<AvmString> display_path(Activation& a, Object o) override { return to_.display_path(a, o); }
    std::optional<Value> display_property(Activation& a, Object o, WStr n) override {
        return to_.display_property(a, o, n);
    }
    std::optional<Result<void>> set_display_property(Activation& a, Object o, AvmString n, Value v, bool own) override {
        return to_.set_display_property(a, o, n, v, own);
    }
    void register_constructor(Activation& a, AvmString n, std::optional<Object> c) override {
        to_.register_constructor(a, n, c);
    }
    std::vector<AvmString> child_names(Object o) override { return to_.child_names(o); }
    std::optional<Object> child_object(Object o, WStr n, bool cs) override { return to_.child_object(o, n, cs); }
    bool is_constructing(Activation& a) override { return to_.is_constructing(a); }
    void avm_trace(std::string_view t) override { to_.avm_trace(t); }
    void update_after_event() override { to_.update_after_event(); }
    std::optional<int32_t> display_depth(Object o) override { return to_.display_depth(o); }
    bool display_removed(Object o) override { return to_.display_removed(o); }

private:
    Host& to_;
};

// The program's traces, its calls made directly or all through the general
// call.
inline Outcome run(const std::string& source, uint8_t version, bool general) {
    Outcome out;
    auto bytes = avm1asm::assemble_block(source);
    if (!bytes) {
        out.traces.push_back("assembly failed: " + bytes.error().to_string());
        return out;
    }
    const auto data = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    pennon_gc::Arena<avm1_machine_test::Root> arena([](pennon_gc::Mutation& mc) {
        return avm1_machine_test::Root{pennon_common::avm_string::AvmStringInterner::make(mc)};
    });
    arena.mutate([&](pennon_gc::Mutation& mc, avm1_machine_test::Root& root) {
        pennon_common::avm_string::StringContext strings(mc, root.interner);
        Avm1 rt(mc, strings);
        rt.trace_output = [&](std::string_view line) { out.traces.emplace_back(line); };
        ForwardingHost forwarding(rt.host);
        Context context(strings, general ? static_cast<Host&>(forwarding) : rt.host, &rt.index_names);
        rt.run_library_movie(context);
        for (GlobalEnv* env : {&rt.env6, &rt.env7})
            env->global.define_value(
                mc, AvmString::new_ascii_static(mc, "trace"),
                Value::object(FunctionObject::build(mc, FunctionData::of_native(avm1_machine_test::print), std::nullopt,
                                                    std::nullopt)),
                attr::DONT_ENUM);
        context.action_counter = 0;
        context.run_start = pennon_platform::now();
        rt.run_frame_script(context, version, data, 0, data->size(), Object());
        out.halted = rt.halted;
        out.actions = context.action_counter;
    });
    return out;
}

// Each case compiled and run both ways in SWF 6, 7, 8 and 10: neither halts,
// the general run traces at least the case's lines, and both trace the same
// (and, with `same_actions`, count the same actions on the script clock).
inline void expect_direct_as_general(std::span<const avm1_twin::TwinCase> cases, bool same_actions = false) {
    for (const avm1_twin::TwinCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = avm1_twin::compile(c.program);
        ASSERT_FALSE(source.empty());
        for (const uint8_t version : {6, 7, 8, 10}) {
            const Outcome direct = run(source, version, false);
            const Outcome general = run(source, version, true);
            EXPECT_FALSE(direct.halted) << " v" << int(version);
            EXPECT_FALSE(general.halted) << " v" << int(version);
            EXPECT_GE(general.traces.size(), c.min_lines) << " v" << int(version);
            EXPECT_EQ(direct.joined(), general.joined()) << " v" << int(version);
            if (same_actions) {
                EXPECT_EQ(direct.actions, general.actions) << " v" << int(version);
            }
        }
    }
}

}  // namespace avm1_general_calls
