#pragma once
// RegExp's natives (init, the flag getters, source, lastIndex, exec, test)
// and its call handler; and what String's pattern methods share with them.
#include <optional>
#include <span>

#include "core/avm2/native_tables.hpp"
#include "core/avm2/regexp.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {
struct Avm2;
}

namespace pennon_core::avm2::globals {

NativeCallHandler reg_exp_call_handler() noexcept;

// The matcher of a RegExp object (taken for writing), or null for other values.
RegExp* reg_exp_of(Context& cx, Value v);
// The match as exec gives it: the matched text, then each group (undefined
// when it took no part), the named groups as properties, index and input.
Value match_array(Avm2& m, AvmString text, const RegExpMatch& match);

}  // namespace pennon_core::avm2::globals
