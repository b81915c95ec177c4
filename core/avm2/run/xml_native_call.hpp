#pragma once
// What the XML natives share: the error for a receiver that is not XML, and
// the entry that checks the receiver before calling a method on it.
#include <span>

#include "core/avm2/run/xml_object.hpp"

namespace pennon_core::avm2::xml_call {

inline Error not_xml() {
    return Error::make(ErrorClass::TypeError, 1034, {WStr::from_latin1("value"), WStr::from_latin1("XML")});
}

using XmlFn = Result<Value> (*)(Avm2&, Object, std::span<const Value>);

template <XmlFn F>
Result<Value> on_xml(Context& cx, Value self, std::span<const Value> args) {
    if (!is_xml(self)) return fail(not_xml());
    return F(*cx.machine, self.as_object(), args);
}

}  // namespace pennon_core::avm2::xml_call
