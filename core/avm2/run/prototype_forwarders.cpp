// The library's forwarding prototype functions, noted as the library makes
// them, and the AS3 method a public call on a primitive reaches through one.
#include "core/avm2/run/prototype_forwarders.hpp"

#include <string_view>

#include "core/avm2/class_object.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"
#include "core/avm2/vtable.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm2 {

namespace {

constexpr uint8_t kNeedArguments = 0x01, kNeedRest = 0x04;

struct Forwarding {
    // This class's bit in PrototypeForwarders::noted; the table gives each class a distinct power
    // of two.
    uint8_t bit;
    // A pointer to member, because the table is built statically while the class itself is read
    // from the machine's context at each call.
    Class ClassDefinitions::*cls;
    std::vector<std::string_view> names;
};

// The prototype functions whose bodies are `this` made a value of the class
// and the AS3 method of the same name called with the same arguments
// (as3lib's String.as, Number.as, Boolean.as).
const Forwarding kForwarding[] = {
    {1,
     &ClassDefinitions::string,
     {"charAt", "charCodeAt", "concat", "indexOf", "lastIndexOf", "localeCompare", "match", "replace", "search",
      "slice", "split", "substr", "substring", "toLowerCase", "toUpperCase"}},
    {2, &ClassDefinitions::number, {"toExponential", "toFixed", "toPrecision", "toString"}},
    {4, &ClassDefinitions::boolean, {"toString"}},
};

// Counts the parameters without a default, which is the fewest arguments a call may pass: three
// parameters of which two have defaults give 1.
uint32_t required_args(const MethodData& method) {
    uint32_t n = 0;
    for (const ParamConfig& p : method.params)
        if (!p.default_value) ++n;
    return n;
}

// Pairs each listed name's function on the prototype with the AS3 method of that name on the
// instance vtable, and records the pair only if both have the same argument limits. A name that
// fails a test is skipped, so calls to it find no entry.
void note_class(Avm2& m, const Forwarding& f, ClassObject co) {
    const VTable vt = co->instance_vtable;
    const std::optional<Object> proto = co->prototype;
    if (!vt || !proto) return;
    const Namespace as3 = Namespace::make_public(
        m.cx.mc(), m.cx.strings.intern_wstr(WStr::from_latin1("http://adobe.com/AS3/2006/builtin")),
        ApiVersion::VM_INTERNAL);
    for (const std::string_view n : f.names) {
        const AvmAtom name = m.cx.strings.intern_wstr(WStr::from_latin1(n));
        const auto v = get_own_dynamic_property(*proto, name);
        if (!v || !v->is_object() || v->as_object().kind != ObjectKind::FunctionObject) continue;
        // The cast is unchecked and relies on the FunctionObject kind tested just above.
        const auto fn = FunctionObject::from_ptr(static_cast<const FunctionObjectData*>(v->as_object().ptr.get()));
        // A bound function is left out because forwarder_method() answers null for one and could
        // not match. Requiring a builtin unit keeps the entries' raw pointers within the library's
        // own code.
        if (fn->bound_receiver || !fn->method || !fn->method->unit || !fn->method->unit->builtin) continue;
        const auto p = get_trait_static(m.cx.mc(), vt, Multiname::plain(as3, name));
        // Only a method will do: the id is used as an index for find_method and stored as the
        // entry's disp.
        if (!p || p->kind != Property::Kind::Method) continue;
        const BoundMethod* const b = vt->find_method(p->id);
        if (!b || !b->method) continue;
        // Both take the same arguments, so a count either refuses the other
        // refuses too; such calls keep the full path for the error's text.
        const MethodData& native = *b->method;
        const MethodData& forwarder = *fn->method;
        const bool rest = native.abc_flags & kNeedRest;
        // A method that needs its `arguments` object is left out. The rest flag, parameter count
        // and required count must agree on both sides, since the one pair of limits stored below
        // stands for both.
        if (native.abc_flags & kNeedArguments || rest != bool(forwarder.abc_flags & kNeedRest) ||
            native.params.size() != forwarder.params.size() || required_args(native) != required_args(forwarder))
            continue;
        // With two parameters, one of them optional, the limits are 1 and 2; with a rest parameter
        // the upper one is UINT32_MAX.
        m.prototype_forwarders.entries.push_back(
            PrototypeForwarder{f.cls == &ClassDefinitions::string   ? m.cx.class_defs.string.get()
                               : f.cls == &ClassDefinitions::number ? m.cx.class_defs.number.get()
                                                                    : m.cx.class_defs.boolean.get(),
                               fn->method.get(), p->id, required_args(native),
                               rest ? UINT32_MAX : static_cast<uint32_t>(native.params.size())});
    }
}

}  // namespace

void note_prototype_forwarders(Avm2& m) {
    for (const Forwarding& f : kForwarding) {
        if (m.prototype_forwarders.noted & f.bit) continue;
        const Class c = m.cx.class_defs.*f.cls;
        // The bit stays clear here, so a later call tries this class again once its class object
        // exists.
        if (!c || c->class_objects.empty()) continue;
        // Set once per class, so repeated calls do not push the same entries twice.
        m.prototype_forwarders.noted |= f.bit;
        note_class(m, f, c->class_objects.front());
    }
}

// First step of the lookup: its result goes to forwarder_method(), and that method to
// prototype_forwarder(). Only the prototype's own dynamic properties are read, so an inherited
// function gives nullopt.
std::optional<Object> prototype_function(Avm2& m, Value recv, AvmAtom name) {
    const auto proto = primitive_prototype(m, recv);
    if (!proto) return std::nullopt;
    const auto v = get_own_dynamic_property(*proto, name);
    if (!v || !v->is_object() || v->as_object().kind != ObjectKind::FunctionObject) return std::nullopt;
    return v->as_object();
}

// The argument must be a FunctionObject, as prototype_function() ensures; the cast does not check
// it.
const MethodData* forwarder_method(Object function) {
    const auto fn = FunctionObject::from_ptr(static_cast<const FunctionObjectData*>(function.ptr.get()));
    return fn->bound_receiver ? nullptr : fn->method.get();
}

// Compares both pointers by identity over at most 20 entries. The class matters as well as the
// method: String's function copied onto Number's prototype finds no entry, because its entry
// carries String's class.
const PrototypeForwarder* prototype_forwarder(const Avm2& m, const ClassData* cls, const MethodData* method) {
    if (!method) return nullptr;
    for (const PrototypeForwarder& e : m.prototype_forwarders.entries)
        if (e.cls == cls && e.forwarder == method) return &e;
    return nullptr;
}

}  // namespace pennon_core::avm2
