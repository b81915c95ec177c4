#pragma once
// The interpreter's state for one player: the value stack and call stack all
// activations share, the scope stack, the time limit, the answer of the
// native stack guard and where `trace` writes. Set-up loads the builtin
// library, binds the natives this library provides and makes the library's
// scripts known to the builtin domain; scripts initialise on first use.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/avm2/call_stack.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/outside_growth.hpp"
#include "core/avm2/run/event_state.hpp"
#include "core/avm2/run/prototype_forwarders.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/stack.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/avm2/verify/verify.hpp"
#include "core/common/avm_rng.hpp"
#include "memory/script_growth.hpp"

namespace pennon_core::avm2 {

struct XmlState;
struct ClassObjectData;
using ClassObject = pennon_gc::Gc<ClassObjectData>;

// What the native stack guard answers; the guard lives with the player, so
// whoever owns the machine passes it in. Without one no check fires. Both
// lines are answered by how deep the native stack is where they are asked,
// nothing else: a caller may take a pass as holding for its calls from no
// deeper.
class NativeStackCheck {
public:
    virtual ~NativeStackCheck() = default;
    // Below the soft line: movie methods are refused.
    virtual bool below_soft_line() noexcept = 0;
    // Below the hard line: builtin methods and natives are refused too.
    virtual bool below_hard_line() noexcept = 0;
    // Levels an AMF read or write may nest from here: the free stack above
    // the soft line less 128 KiB, at 1 KiB a level, at most 1024.
    virtual uint32_t amf_depth_limit() noexcept = 0;
};

// Where `trace` writes each line (UTF-8, no line break).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void line(std::string_view text) = 0;
};

class DateZoneRules;
struct BoundMethod;
struct VTableData;

// The last bytecode method each call site of the interpreter loop ran in
// that loop, by the site's op and the receiver's vtable, so that a call
// repeated on the same vtable skips the chain of loads to its method. An
// entry holds only for the run that wrote it, which a collection inside the
// run renumbers (Avm2::renew_sites), so nothing it points to has gone.
struct CallSites {
    struct Entry {
        const void* op = nullptr;
        const VTableData* vtable = nullptr;
        const BoundMethod* bound = nullptr;
        const verify::VerifiedInfo* info = nullptr;
        uint64_t run = 0;
    };
    static constexpr std::size_t kEntries = 256;  // a power of two
    Entry& at(const void* op) noexcept { return entries[(reinterpret_cast<std::uintptr_t>(op) >> 4) & (kEntries - 1)]; }
    std::array<Entry, kEntries> entries{};
    uint64_t run = 0;  // the run that entries must name to hold: unique in the process
};

// The clock of the time limit; tests replace it.
using MonotonicNow = std::chrono::nanoseconds (*)();

struct Activation;

// An interpreter loop running (interpreter.cpp), the innermost first. A
// collectable loop is one a collection may run inside: it began the script
// run, or a collectable loop called it by a path whose native frames keep
// nothing the trace does not find.
struct RunningLoop {
    const Activation* entry;
    const RunningLoop* outer;
    bool collectable;
};

struct Avm2 {
    explicit Avm2(Context& cx);
    Avm2(const Avm2&) = delete;
    Avm2& operator=(const Avm2&) = delete;
    ~Avm2();

    Context& cx;
    Stack stack;
    CallStack calls;
    // The scope stack all activations share; each owns the entries from its
    // scope depth upward.
    std::vector<Scope> scopes;
    verify::SystemClasses verify_classes;
    TranslationUnit builtin_unit;
    ScopeChain builtin_outer;
    bool optimize = true;

    NativeStackCheck* stack_check = nullptr;
    TraceSink* trace_sink = nullptr;
    // Date's clock and local zone; the host's when not set.
    DateZoneRules* date_zone = nullptr;
    // Math.random's generator: the player's when it gives one, else this
    // machine's own.
    AvmRng own_rng;
    AvmRng* rng = &own_rng;
    // Listener tables of frame events, the uncaught-error flag, the player seam.
    EventState events;
    // XML settings and the node pool of every E4X tree (made on first use).
    std::shared_ptr<XmlState> xml;
    // registerClassAlias: alias names and their classes in registration
    // order, one entry per alias; a class's latest entry is the one in force.
    std::vector<std::pair<AvmString, ClassObject>> class_aliases;

    // The time limit: checks are counted and the clock read every 10,000.
    MonotonicNow now;
    // Told of the work counted (method entries and backward branches) at
    // each clock reading: a host whose clock stands still while scripts run
    // moves it by that work, so that time passes within a frame.
    std::function<void(uint32_t units)> work_done;
    std::chrono::nanoseconds max_duration{std::chrono::seconds(15)};
    std::chrono::nanoseconds run_start{0};
    uint32_t check_count = 0;
    bool overrun = false;
    // The memory limit: what the arena grows by (from the run's last
    // collection) is asked of the memory admission at the same checks, a
    // step at a time; a refusal raises #1000 once, then ends the run.
    static constexpr std::size_t kMemoryStep = std::size_t{8} << 20;
    std::size_t memory_mark = 0;
    bool memory_overrun = false;
    // The run's growth against the ceiling: the arena's count, and from the
    // first step on the process's footprint, which sees the objects' outside
    // storage and the allocator's own.
    pennon_memory::ScriptGrowth growth;
    // The run's arena (set as it begins). A loop that makes large strings or
    // buffers grows a step long before its 10,000th check: the growth is
    // weighed at the check that sees it, not thousands of steps later.
    const pennon_gc::ArenaCore* arena = nullptr;
    bool memory_stepped() const noexcept {
        return arena != nullptr && (counted_bytes(*arena) >= memory_mark + kMemoryStep || outside_growth_refused ||
                                    pennon_common::avm_string::join_refused);
    }
    // The arena's bytes with what tables and element arrays grew by outside
    // it, less the growth before the run's last collection (which may have
    // freed any of it: the footprint the growth reads sees what stayed).
    std::size_t counted_bytes(const pennon_gc::ArenaCore& core) const noexcept {
        return core.live_bytes() + core.external_bytes() + (grown_outside_arena - outside_forgotten);
    }
    uint64_t outside_forgotten = 0;
    // The outside growth when the run began or last collected.
    uint64_t outside_paced_from = 0;

    // A call stack push that begins a run resets the limits.
    void begin_run() noexcept;

    // Collection inside a run, at the safe points of collectable loops
    // (their entries and backward branches, when the check reads the clock
    // or sees the arena grow a step): when the run has allocated more than
    // survived the last collection (at least kCollectWithinFrom, at most an
    // eighth of the memory ceiling), a collection traces the frames, scopes
    // and loops of the run. What existed when the run began is kept: the
    // native frames that began it may hold any of it.
    const RunningLoop* running = nullptr;
    // Set just before a collectable loop calls a bytecode method by a path
    // that holds nothing outside the trace; taken by that call's entry.
    bool collectable_call = false;
    // Set at the start of a run: whether and from which object on it may
    // collect (not while the arena sweeps an earlier cycle).
    bool run_may_collect = false;
    const pennon_gc::GcHeader* run_keep_from = nullptr;
    static constexpr double kCollectWithinFrom = 32.0 * 1024 * 1024;
    uint64_t collections_within = 0;
    // Tests: a collection at every `collect_every`th safe point, whatever
    // was allocated (PENNON_AVM2_COLLECT_EVERY; 0: paced).
    uint32_t collect_every = 0;
    // The time check of a loop's safe point.
    Result<void> loop_check() {
        if (++check_count < 10'000 && !memory_stepped()) [[likely]]
            return {};
        return loop_check_slow();
    }
    Result<void> loop_check_slow();
    void collect_within();
    // Makes the call sites' entries and the inline call records stale
    // (after a collection inside the run).
    void renew_sites() noexcept;
    // A method entered from a bytecode call of a loop: whether its loop is
    // collectable (taking the caller's word).
    bool take_collectable_call() noexcept { return std::exchange(collectable_call, false); }
    bool in_collectable_loop() const noexcept { return running != nullptr && running->collectable; }
    // Every method entry and backward branch counts; an overrun raises
    // #1502 once, then ends the run.
    Result<void> time_check() {
        if (++check_count < 10'000 && !memory_stepped()) [[likely]]
            return {};
        return time_check_slow();
    }
    Result<void> time_check_slow();
    // Counts a check that does not read the clock; false, counting nothing,
    // when this one would: time_check must take it.
    bool count_check_fast() noexcept {
        if (check_count >= 10'000 - 1) [[unlikely]]
            return false;
        ++check_count;
        return true;
    }
    Result<void> memory_check();

    // The library's forwarding prototype functions of String, Number and
    // Boolean (their methods live in the library's unit, as long as the
    // machine).
    PrototypeForwarders prototype_forwarders;

    // Last, so that the members above share their cache lines.
    CallSites call_sites;
    // The late-bound calls' sites (ops::call): the method trait the name
    // found on the receiver's vtable, or none (bound null). Its run is
    // call_sites' run.
    CallSites property_sites;
};

}  // namespace pennon_core::avm2
