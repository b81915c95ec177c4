#include "core/avm2/run/machine.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/switches.hpp"
#include "core/avm2/builtin_bootstrap.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/run/natives.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/vtable.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/fixed_ceiling.hpp"
#include "memory/memory_ceiling.hpp"

namespace pennon_core::avm2 {

namespace {

std::chrono::nanoseconds steady_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

Avm2::Avm2(Context& context) : cx(context), now(&steady_now) {
    if (const char* every = pennon::read_switch("PENNON_AVM2_COLLECT_EVERY"))
        collect_every = static_cast<uint32_t>(std::clamp(std::atol(every), 0L, 9'999L));
    pennon_gc::Mutation& mc = cx.mc();
    if (!cx.builtin_domain) cx.builtin_domain = movie_domain(mc, {});
    // The player gives its own tables (the builtin ones and its host functions).
    if (!cx.natives) cx.natives = &run_native_tables();
    const BuiltinLoad load = load_builtin_abc(cx, builtin::builtin_abc());
    builtin_unit = load.unit;
    builtin_outer = load.outer;
    cx.machine = this;
    cx.to_primitive = &to_primitive;
    // Error objects copy the running methods from here.
    cx.call_stack = &calls;
    // Object's initialiser runs natively.
    MethodData& init = cx.object_class->instance_init.write(mc);
    init.is_native = true;
    init.native = object_initializer();
    // Every script of the library defines its names; each runs on first use.
    // Scripts whose constants need objects not made yet define nothing.
    for (uint32_t i = 0; i < builtin_unit->abc->scripts.size(); ++i) (void)load_script(cx, builtin_unit, i);
    verify_classes = verify::SystemClasses::from_domain(cx, cx.builtin_domain);
    // Object and Class exist before their scripts run (their scripts read
    // them back as the base of their own class definitions).
    for (const auto& [cls, object] :
         {std::pair{cx.object_class, cx.object_class_object}, std::pair{cx.class_class, cx.class_class_object}}) {
        const Multiname name = Multiname::plain(cls->name.ns, cx.strings.intern(cls->name.name));
        const auto def = domain_get_defining_script(cx.builtin_domain, name);
        if (!def) pennon::panic("Object and Class must be defined by the builtin library");
        const Object global = def->second->global;
        const auto p = get_trait_static(mc, global.ptr->vtable, name);
        if (!p || p->kind == Property::Kind::Method || p->kind == Property::Kind::Virtual)
            pennon::panic("Object and Class are slots of their scripts");
        global.ptr.write(mc).slots[p->id] = Value::object(as_object(object));
    }
    // Functions made from here on are of class Function. Its class
    // initialiser also gives Object's prototype its functions.
    const auto function = domain_get_defining_script(
        cx.builtin_domain,
        Multiname::plain(cx.class_defs.function->name.ns, cx.strings.intern(cx.class_defs.function->name.name)));
    if (!function) pennon::panic("Function is not defined by the builtin library");
    if (auto r = ensure_script_initialized(*this, function->second); !r)
        pennon::panic("the script defining Function failed: " + describe_error(*this, r.error()));
    if (auto r = init_system_classes(*this); !r)
        pennon::panic("the system classes failed to set up: " + describe_error(*this, r.error()));
}

Avm2::~Avm2() {
    if (cx.machine == this) {
        cx.machine = nullptr;
        cx.to_primitive = nullptr;
    }
    if (cx.call_stack == &calls) cx.call_stack = nullptr;
}

void Avm2::renew_sites() noexcept {
    // Numbers unique in the process: what names a run of one machine never
    // names a run of another made later at the same address.
    static std::atomic<uint64_t> runs{0};
    call_sites.run = runs.fetch_add(1, std::memory_order_relaxed) + 1;
    property_sites.run = call_sites.run;
}

void Avm2::begin_run() noexcept {
    renew_sites();
    // The objects made so far stay through the run's collections. A sweep
    // under way may free the newest of them: such a run does not collect.
    const pennon_gc::ArenaCore& core = cx.mc().core();
    run_may_collect = !core.sweeping();
    run_keep_from = core.newest();
    // Slots above the frames may hold what an earlier collection freed.
    stack.forget_above_top();
    run_start = now();
    overrun = false;
    check_count = collect_every ? 10'000 - collect_every : 0;
    arena = &cx.mc().core();
    outside_forgotten = 0;
    outside_paced_from = grown_outside_arena;
    // A run that goes on with an earlier one's growth keeps its mark, so that
    // the step is counted across the runs (lower only after a collection).
    const std::size_t counted = counted_bytes(*arena);
    memory_mark = growth.begin(counted) ? std::min(memory_mark, counted) : counted;
    outside_growth_refused = false;
    pennon_common::avm_string::join_refused = false;
    memory_overrun = false;
}

Result<void> Avm2::time_check_slow() {
    // Forced collections come every collect_every checks.
    const uint32_t from = collect_every ? 10'000 - collect_every : 0;
    if (work_done) work_done(check_count - std::min(check_count, from));
    check_count = from;
    if (auto r = memory_check(); !r) return r;
    const auto t = now();
    const auto elapsed = t > run_start ? t - run_start : std::chrono::nanoseconds(0);
    if (elapsed < max_duration) return {};
    if (!overrun) {
        overrun = true;
        run_start = t;
        return fail(Error::make(ErrorClass::ScriptTimeoutError, 1502, {}));
    }
    return fail(Error::host("A script in this movie has taken too long to execute and has been terminated."));
}

Result<void> Avm2::memory_check() {
    const std::size_t bytes = counted_bytes(cx.mc().core());
    // A refused block or whole text: the script ends here.
    const bool refused =
        std::exchange(outside_growth_refused, false) | std::exchange(pennon_common::avm_string::join_refused, false);
    if (bytes < memory_mark + kMemoryStep && !refused) return {};
    memory_mark = bytes;
    if (!refused && growth.admits(bytes, "a script's objects")) return {};
    if (!memory_overrun) {
        memory_overrun = true;
        return fail(Error::make(ErrorClass::Error, 1000, {}));
    }
    return fail(Error::host("A script in this movie has used more memory than there is and has been terminated."));
}

}  // namespace pennon_core::avm2
