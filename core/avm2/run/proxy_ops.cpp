/*
 * Carries out property operations on a Proxy by calling the object's own flash_proxy methods. Each
 * operation packs the property name as the first argument, as a QName object or, for the
 * hasOwnProperty test, a String, and goes through call_disp() with a fixed dispatch id. Delete and
 * has-property then coerce the script's answer to a Boolean; the other two return it unchanged.
 * The object model reaches the same two helpers through the kCalls table.
 */
#include "core/avm2/run/proxy_ops.hpp"

#include <vector>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/qname_object.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2 {

namespace {

Result<Value> call_disp(Context& cx, Object receiver, uint32_t disp_id, std::span<const Value> args) {
    return call_method_disp(*cx.machine, Value::object(receiver), disp_id, args);
}

Value qname_of(Context& cx, const Multiname& name) { return Value::object(qname_object_from_name(cx, name)); }

constexpr ProxyCalls kCalls{&call_disp, &qname_of};

// isAttribute: whether a QName object names an attribute.
Result<Value> is_attribute(Context&, Value, std::span<const Value> args) {
    // The order of the tests matters: the argument must exist and be a QName object before its
    // data is read. A missing argument or any other value answers false.
    return Value::boolean(!args.empty() && is_qname_object(args[0]) &&
                          qname_data(args[0].as_object()).name.is_attribute());
}
}  // namespace

const ProxyCalls& machine_proxy_calls() noexcept { return kCalls; }
Result<Value> proxy_call_property(Avm2& m, Object o, const Multiname& name, FunctionArgs args) {
    // The name takes the first place, so a call with two arguments passes three values.
    std::vector<Value> all;
    all.reserve(args.size() + 1);
    all.push_back(qname_of(m.cx, name));
    all.insert(all.end(), args.begin(), args.end());
    return call_disp(m.cx, o, proxy_disp::callProperty, all);
}

Result<bool> proxy_delete_property(Avm2& m, Object o, const Multiname& name) {
    const Value args[] = {qname_of(m.cx, name)};
    auto r = PENNON_TRY(call_disp(m.cx, o, proxy_disp::deleteProperty, args));
    // Any value the script's method returns is accepted: undefined or 0 reads as false. An error
    // from the call is passed on before this point.
    return coerce_to_boolean(r);
}

Result<bool> proxy_has_own_property(Avm2& m, Object o, AvmString name) {
    const Value args[] = {Value::string(name)};
    auto r = PENNON_TRY(call_disp(m.cx, o, proxy_disp::hasProperty, args));
    return coerce_to_boolean(r);
}

Result<Value> proxy_get_descendants(Avm2& m, Object o, const Multiname& name) {
    const Value args[] = {qname_of(m.cx, name)};
    return call_disp(m.cx, o, proxy_disp::getDescendants, args);
}

}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
const NativeMethod flash_utils_Proxy::flash_proxy_isAttribute = &is_attribute;
}  // namespace pennon_core::avm2::natives
