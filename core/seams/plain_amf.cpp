// The plain AMF values both machines share without building objects.
#include "core/seams/script_seams.hpp"
#include "lso/value.hpp"

namespace pennon_core {
namespace {

// Tries each plain kind in turn. A value of another kind gives an empty optional, not undefined,
// so the caller can tell a failed conversion from a real undefined.
std::optional<ScriptValue> plain_script_value(const lso_codec::Value& v) {
    using namespace lso_codec::val;
    if (const auto* n = v.get<Number>()) return ScriptValue(n->value);
    // Scripts get one number type here: the integer 7 arrives as 7.0.
    if (const auto* i = v.get<Integer>()) return ScriptValue(static_cast<double>(i->value));
    if (const auto* b = v.get<Bool>()) return ScriptValue(b->value);
    if (const auto* s = v.get<String>()) return ScriptValue(s->value.str());
    if (v.is<lso_codec::val::Null>()) return ScriptValue(pennon_core::Null{});
    if (v.is<lso_codec::val::Undefined>()) return ScriptValue(pennon_core::Undefined{});
    // Unwraps until a plain value is found; an AMF3 wrapper holding no value falls through to
    // nothing.
    if (const auto* a = v.get<AMF3>(); a && a->value) return plain_script_value(*a->value);
    return std::nullopt;
}

}  // namespace

std::optional<ScriptValue> Avm1Side::from_amf(UpdateContext&, const lso_codec::Value& value) {
    return plain_script_value(value);
}
std::optional<ScriptValue> Avm2Side::from_amf(UpdateContext&, const lso_codec::Value& value) {
    return plain_script_value(value);
}

}  // namespace pennon_core
