#pragma once
// The per-player record of the AVM1 run-time: both global environments, the
// operand stack, the global registers, the constant pool, the decoded-block
// cache and the with carry; the entry points that run scripts, and the one
// place where errors that leave a script are reported.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/apply_list.hpp"
#include "core/avm1/constant_pool.hpp"
#include "core/avm1/decode.hpp"
#include "core/avm1/display_properties.hpp"
#include "core/avm1/global_env.hpp"
#include "core/avm1/named_registers.hpp"
#include "core/avm1/operand_stack.hpp"
#include "core/avm1/scope.hpp"
#include "core/avm1/text_binding.hpp"
#include "memory/script_growth.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_core::avm1 {

class Error;

// The outcome of an action or a block.
struct ActionOutcome {
    enum class Kind : uint8_t { Continue, Finished, Returned } kind = Kind::Continue;
    Value value;
    static ActionOutcome cont() { return {}; }
    // Undefined: a call's result is its outcome's value either way.
    static ActionOutcome finished() { return {Kind::Finished, Value()}; }
    static ActionOutcome returned(Value v) { return {Kind::Returned, v}; }
};

class Avm1;

// What the display properties and clip methods keep per player.
struct DisplayRuntimeState {
    // Set by the first getBounds or getRect of SWF 8 code or under a SWF 8 root.
    bool swf8_bounds = false;
    bool stage_focus_rect = true;
    int32_t sound_buffer_time = 5;
    // getTimer readings of the update that started at get_time_update (each
    // update counts its own), and the offset they added, kept for the player.
    uint32_t get_time_count = 0;
    pennon_platform::Instant get_time_update{};
    uint32_t get_time_offset = 0;
    // The clip references made last, for a clip's object pushed again: one
    // place for each of 1,024 groups of objects (by address), made at the
    // first push, so that scripts walking many clips find theirs.
    struct LastReference {
        Object object;
        MovieClipReference ref;
        bool modern = false;
    };
    static constexpr size_t kLastReferences = 1024;
    std::vector<LastReference> last_references;
    LastReference& last_reference(Object o) {
        if (last_references.empty()) last_references.resize(kLastReferences);
        const auto bits = reinterpret_cast<uintptr_t>(o.ptr().get());
        return last_references[((bits >> 4) * 0x9E3779B97F4A7C15ull) >> 54];
    }
    void trace(pennon_gc::Tracer& t) const {
        for (const LastReference& r : last_references) {
            r.object.trace(t);
            if (r.ref.data()) r.ref.trace(t);
        }
    }
};

// What the value layer asks of the run-time: bytecode calls and the globals.
class RuntimeHost final : public Host {
public:
    explicit RuntimeHost(Avm1& avm1) : avm1_(&avm1) {}
    Result<Value> exec_bytecode(Activation& caller, Object callee, const FunctionData& data, Value this_value,
                                uint8_t depth, std::span<const Value> args, CallReason reason,
                                uint32_t property_id) override;
    std::optional<Object> global_object(uint8_t swf_version) override;
    void avm_trace(std::string_view text) override;
    void register_constructor(Activation& activation, AvmString name, std::optional<Object> constructor) override;
    // The display side (display_host.cpp), over the update that runs scripts.
    std::optional<Object> resolve_clip(Activation& activation, MovieClipReference ref) override;
    std::optional<AvmString> display_path(Activation& activation, Object obj) override;
    std::optional<Value> display_property(Activation& activation, Object obj, WStr name) override;
    std::optional<Result<void>> set_display_property(Activation& activation, Object obj, AvmString name, Value value,
                                                     bool has_own) override;
    std::vector<AvmString> child_names(Object obj) override;
    std::optional<Object> child_object(Object obj, WStr name, bool case_sensitive) override;
    std::optional<int32_t> display_depth(Object obj) override;
    bool display_removed(Object obj) override;
    // Asks the stage for a picture before the next frame.
    void update_after_event() override;

    // The update whose scripts run now; none between updates.
    pennon_core::UpdateContext* update = nullptr;

private:
    Avm1* avm1_;
};

class Avm1 {
public:
    // The stack grows past this many values only as memory admission allows.
    static constexpr size_t kStackSoftLimit = size_t{1} << 20;

    Avm1(pennon_gc::Mutation& mc, pennon_common::avm_string::StringContext& strings);

    const GlobalEnv& env_for(uint8_t swf_version) const { return swf_version > 6 ? env7 : env6; }
    GlobalEnv& env_for(uint8_t swf_version) { return swf_version > 6 ? env7 : env6; }

    // Pops the top value; an empty stack gives Undefined with a warning.
    Value pop() {
        if (stack.empty()) return pop_empty();
        const Value v = stack.back();
        stack.pop_back();
        return v;
    }
    // Pushes; past the soft limit a push that admission refuses is dropped
    // (with one warning).
    [[gnu::always_inline]] void push(Value v) {
        if (!stack.full()) [[likely]]
            stack.push_unchecked(v);
        else if (stack.size() < kStackSoftLimit) stack.push_back(v);
        else push_past_limit(v);
    }
    size_t stack_len() const { return stack.size(); }
    void truncate_stack(size_t len) { stack.truncate(len); }

    // Runs an action block [start, end) of a movie's data as top-level code
    // whose scope is a clip scope over `clip` (a fresh object when null) on the
    // global scope. Errors go to handle_error. `collectable`: the caller keeps
    // every handle it needs past the run in the root, so that collections may
    // run inside the script.
    void run_frame_script(Context& context, uint8_t swf_version, const SharedBytes& data, size_t start, size_t end,
                          Object clip, const char* name = "[Frame]", bool collectable = false);
    // Runs each action block of the built-in library movie in the
    // environment for SWF 6 and below (as SWF 6), then in the other (as SWF
    // 8), on the environment's global scope. Once, right after creation.
    void run_library_movie(Context& context);
    // Calls a method of an object on behalf of the player; errors go to
    // handle_error (a halted run-time calls nothing).
    void run_method(Context& context, uint8_t swf_version, Object object, AvmString name, std::span<const Value> args);
    // Reports an error that left a script; anything but a thrown value or a
    // low native stack halts the run-time for good.
    void handle_error(Activation& activation, const Error& error);

    // Script output of the global trace function (default: the "avm_trace" log).
    void emit_trace(std::string_view line);

    void trace(pennon_gc::Tracer& t) const;

    // An action block running; the innermost first, each on its loop's
    // native frame. Collections trace the activations that were collectable
    // when their block started.
    struct RunningBlock {
        const Activation* activation;
        const RunningBlock* outer;
        bool collectable;
    };
    // A safe point of a collectable activation's action loop (between two
    // actions, every value in the operand stack, the registers and the
    // running activations): a collection runs when the script has allocated
    // more than survived the last one (and at least kCollectWithinFrom).
    // What the arena holds past its size at the script's start is storage no
    // memory reading has seen: from kAskWithinFrom it is asked of the memory
    // admission (after a collection), and a refusal ends the script.
    void collect_within(Activation& activation);
    // 4 MiB: short-lived garbage is reused while its pages are still warm.
    static constexpr double kCollectWithinFrom = 4.0 * 1024 * 1024;
    static constexpr double kAskWithinFrom = 32.0 * 1024 * 1024;
    // Collections run inside scripts so far.
    uint64_t collections_within = 0;

    // The player's random numbers (RandomNumber).
    uint32_t random() {
        rng_ ^= rng_ << 13;
        rng_ ^= rng_ >> 17;
        rng_ ^= rng_ << 5;
        return rng_;
    }

    RuntimeHost host{*this};
    DisplayPropertyTable display_properties;
    DisplayRuntimeState display_state;
    GlobalEnv env7;
    GlobalEnv env6;
    OperandStack stack;
    std::array<Value, 4> registers{};
    pennon_gc::Gc<ConstantPool> constant_pool;
    DecodedCache cache;
    NamedRegisterCache named_registers;
    IndexNames index_names;
    // The end of the last with body that ended a block, and its scope.
    struct WithCarry {
        size_t address = SIZE_MAX;
        pennon_gc::Gc<Scope> scope;
    } carry;
    uint16_t max_recursion_depth = 255;
    bool halted = false;
    // The local shared objects by storage key, for the player's life.
    std::vector<std::pair<std::string, Object>> shared_objects;
    // Prototypes whose lazy declarations are installed; collected ones are
    // pruned by the next question.
    std::vector<pennon_gc::GcWeak<ObjectData>> lazy_protos;
    // True when `proto` was not in the set yet (it is now).
    bool mark_lazy_proto_initialized(pennon_gc::Mutation& mc, Object proto);
    // Text-field bindings and the style sheets of fields.
    TextFieldRecords text_fields;
    // Where trace lines go; none: the log.
    std::function<void(std::string_view)> trace_output;
    // Asked before the stack grows past the soft limit (bytes).
    std::function<bool(uint64_t)> admit_stack_growth;
    // The blocks running (innermost): none between scripts.
    const RunningBlock* running = nullptr;
    // How many blocks have started to run, ever.
    uint64_t blocks_entered = 0;
    // apply's literal list and the array kept for the next (apply_list.hpp).
    ApplyListState apply_list;

private:
    Value pop_empty();
    void push_past_limit(Value v);

    // The arena's bytes (its own and outside) when the outermost collectable
    // script began, and the growth past them to ask for next.
    double held_at_start_ = 0;
    double next_ask_ = 0;
    pennon_memory::ScriptGrowth growth_;
    const pennon_gc::ArenaCore* arena_;
    bool stack_refused_warned_ = false;
    uint32_t rng_ = 0x9E3779B9u;
};

// Runs a block of `data` in `activation` (through the decoded-block cache).
Result<ActionOutcome> run_actions(Activation& activation, const SharedBytes& data, size_t start, size_t end);

}  // namespace pennon_core::avm1
