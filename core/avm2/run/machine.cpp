#include "core/avm2/run/machine.hpp"

#include "base/panic.hpp"
#include "core/avm2/builtin_bootstrap.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/run/natives.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/vtable.hpp"

namespace pennon_core::avm2 {

namespace {

std::chrono::nanoseconds steady_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

Avm2::Avm2(Context& context) : cx(context), now(&steady_now) {
    pennon_gc::Mutation& mc = cx.mc();
    if (!cx.builtin_domain) cx.builtin_domain = movie_domain(mc, {});
    // The player gives its own tables (the builtin ones and its host functions).
    if (!cx.natives) cx.natives = &run_native_tables();
    const BuiltinLoad load = load_builtin_abc(cx, builtin::builtin_abc());
    builtin_unit = load.unit;
    builtin_outer = load.outer;
    cx.machine = this;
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
    if (cx.machine == this) cx.machine = nullptr;
    if (cx.call_stack == &calls) cx.call_stack = nullptr;
}

Result<void> Avm2::time_check_slow() {
    check_count = 0;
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

}  // namespace pennon_core::avm2
