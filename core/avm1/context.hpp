#pragma once
// What the activations of one update share (the arena, the strings, the
// script clock) and what this layer asks of the run-time around it (Host).
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/avm1/error.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/property_map.hpp"
#include "core/avm1/property_name.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "core/common/string_context.hpp"
#include "gc/gc.hpp"
#include "platform/clock.hpp"

namespace pennon_core {
class StubCollection;
}

namespace pennon_core::avm1 {

struct FunctionData;
class PlayerServices;
enum class CallReason : uint8_t;

// The run-time's side. The defaults stand for a machine without bytecode,
// globals or display list (the value layer's own tests).
class Host {
public:
    virtual ~Host() = default;
    // Runs a bytecode body (the caller's activation, the function object).
    virtual Result<Value> exec_bytecode(Activation& caller, Object callee, const FunctionData& data, Value this_value,
                                        uint8_t depth, std::span<const Value> args, CallReason reason,
                                        uint32_t property_id);
    // The global object of the environment that serves a SWF version.
    virtual std::optional<Object> global_object(uint8_t swf_version);
    // The script object of the clip a reference names, if it resolves.
    virtual std::optional<Object> resolve_clip(Activation& activation, MovieClipReference ref);
    // The target path of a display-object script object.
    virtual std::optional<AvmString> display_path(Activation& activation, Object obj);
    // A display property (_x, ...) or child answered by a display object.
    virtual std::optional<Value> display_property(Activation& activation, Object obj, WStr name);
    // An assignment served by the display side (the Stage frame rate, bound
    // text fields, display properties); none: store it as usual.
    virtual std::optional<Result<void>> set_display_property(Activation& activation, Object obj, AvmString name,
                                                             Value value, bool has_own);
    // Object.registerClass: records (or with none removes) the constructor of
    // a library symbol for the movie of the activation's base clip.
    virtual void register_constructor(Activation& activation, AvmString name, std::optional<Object> constructor);
    // The instance names of a clip's or button's children, from the last of
    // its render list to the first (for..in lists them after the properties).
    virtual std::vector<AvmString> child_names(Object obj);
    // The script object of a clip's or button's child of that name, read
    // without running code.
    virtual std::optional<Object> child_object(Object obj, WStr name, bool case_sensitive);
    // Whether the running function was entered as a constructor.
    virtual bool is_constructing(Activation& activation);
    // One line of script trace output (UTF-8, line feeds only).
    virtual void avm_trace(std::string_view text);
    // updateAfterEvent: asks for a render that shows the current state.
    virtual void update_after_event();
    // The display-list depth of a display-object script object's object.
    virtual std::optional<int32_t> display_depth(Object obj);
    // Whether a display-object script object's display object was removed.
    virtual bool display_removed(Object obj);
};

// The decimal names of indices 0..1023, made on first use; part of the
// runtime record, so that loops over arrays make no string per element.
struct IndexNames {
    std::array<AvmString, 1024> names;
    // Past them, names asked for in order (an array grown one element after
    // another) are made 64 at a time, slices of one text of their digits.
    static constexpr size_t kRun = 64;
    int64_t last_asked = -1;
    int64_t run_start = -1;
    std::array<AvmString, kRun> run;
    void trace(pennon_gc::Tracer& t) const {
        for (const AvmString& s : names) t.visit(s);
        for (const AvmString& s : run) t.visit(s);
    }
};

namespace detail {
inline std::atomic<std::uint64_t> g_context_serial{0};
}

class Context {
public:
    // Each run starts a new lookup epoch: objects may have been collected
    // since the last, so no cached lookup may point at them.
    Context(pennon_common::avm_string::StringContext& strings, Host& host, IndexNames* index_names = nullptr) noexcept
        : strings_(strings),
          host_(host),
          index_names_(index_names),
          serial_(detail::g_context_serial.fetch_add(1, std::memory_order_relaxed) + 1) {
        bump_lookup_epoch();
        outer_counter_ = std::exchange(running_action_counter, &action_counter);
        // A refusal left over from an earlier run ends no script of this one.
        if (!outer_counter_) script_storage_refused = pennon_common::avm_string::join_refused = false;
    }
    ~Context() { running_action_counter = outer_counter_; }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    pennon_gc::Mutation& gc() const noexcept { return strings_.gc(); }
    pennon_common::avm_string::StringContext& strings() const noexcept { return strings_; }
    Host& host() const noexcept { return host_; }
    // Unique to this context (never 0): what a run made may be kept for it.
    std::uint64_t serial() const noexcept { return serial_; }
    // After a collection inside the run: what the run made and kept by its
    // serial is made again.
    void renew_serial() noexcept {
        serial_ = detail::g_context_serial.fetch_add(1, std::memory_order_relaxed) + 1;
        bump_lookup_epoch();
    }

    // The decimal text of an index (from the cache for 0..1023).
    AvmString index_name(int64_t index);

    // The script clock: one count per action (a refused storage growth puts
    // the count at its end, so that the next count ends the script, see
    // admit_script_storage); every 2,000 the clock is read
    // and a run longer than the limit ends with the timeout error. Natives
    // that loop over script-given lengths count their steps here too.
    Result<void> count_steps(uint64_t steps) {
        if (steps == 1 && action_counter < 1999) {
            ++action_counter;
            return {};
        }
        return count_steps_slow(steps);
    }

    uint32_t action_counter = 0;
    // The time limit's clock: the system's monotonic one, so that a run takes
    // time under a test clock too; the machine's own tests may put the test
    // clock (pennon_platform::now) here. run_start is on the same clock.
    pennon_platform::Instant (*script_clock)() noexcept = pennon_platform::system_now;
    pennon_platform::Instant run_start = pennon_platform::system_now();
    pennon_platform::Duration max_execution_duration = std::chrono::seconds(15);
    // The emulated Flash Player version.
    uint8_t player_version = 32;
    // The player's log of unsupported APIs, when there is one.
    pennon_core::StubCollection* stubs = nullptr;
    // System.useCodepage: escape and unescape use Windows-1252 bytes.
    bool use_codepage = false;
    // Timers, locale, system record, clipboard and viewport; none outside a player.
    PlayerServices* services = nullptr;
    // Set by a call action right before it enters a bytecode body with no
    // code run in between; taken by that entry (collectable activations).
    bool collectable_call = false;

private:
    uint32_t* outer_counter_ = nullptr;
    Result<void> count_steps_slow(uint64_t steps);

    pennon_common::avm_string::StringContext& strings_;
    Host& host_;
    IndexNames* index_names_;
    std::uint64_t serial_;
};

}  // namespace pennon_core::avm1
