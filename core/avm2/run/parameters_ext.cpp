/*
 * Turns one native argument at a time into the type the native asks for. The typed accessors here
 * fetch the value through at(), which checks the index, then test its kind. They end in a value or
 * empty optional, in a TypeError from non_null() returned to the caller, or in a panic through
 * fault(). Reads to 32 bits accept both numeric kinds and wrap modulo 2^32. The only state is the
 * argument span, whose storage must outlive the reader.
 */
#include "core/avm2/run/parameters_ext.hpp"

#include <cmath>
#include <string>

#include "base/panic.hpp"
#include "core/avm2/context.hpp"

namespace pennon_core::avm2 {
namespace {

// Being noreturn, it lets the typed accessors end on this call with no return statement after it.
[[noreturn]] void fault(const char* what) { pennon::panic(what); }

constexpr const char* kNumeric = "Expected Number or Integer";
constexpr const char* kBoolean = "Expected Boolean-typed parameter";
constexpr const char* kString = "Expected String-typed parameter";
constexpr const char* kObject = "Expected Object or null as parameter";
constexpr const char* kFunction = "Expected FunctionObject or null as parameter";

Error non_null(std::string_view name) { return Error::make(ErrorClass::TypeError, 2007, {WStr::from_latin1(name)}); }

}  // namespace

// Reinterprets the wrapped 32 bits as signed, so 4294967295.0 gives -1.
int32_t number_to_i32(double d) noexcept { return static_cast<int32_t>(number_to_u32(d)); }

uint32_t number_to_u32(double d) noexcept {
    // Casting a double outside the int64 range is undefined, so the bound is tested first; NaN
    // fails the comparison and takes the full conversion too. Within the bound the cast truncates
    // toward zero and the low 32 bits stay: -1.5 becomes -1 and then 4294967295, while
    // 4294967297.0 becomes 1.
    if (std::fabs(d) < 9223372036854775808.0)
        return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(d)));
    return f64_to_u32(d);
}

const Value& ParametersExt::at(std::size_t index) const {
    if (index >= args_.size())
        pennon::panic("native argument index " + std::to_string(index) + " out of bounds (" +
                      std::to_string(args_.size()) + " arguments)");
    return args_[index];
}

int32_t ParametersExt::get_i32(std::size_t index) const {
    const Value& v = at(index);
    if (v.kind() == Value::Kind::Integer) return v.as_integer();
    if (v.kind() == Value::Kind::Number) return number_to_i32(v.as_number());
    fault(kNumeric);
}

uint32_t ParametersExt::get_u32(std::size_t index) const {
    const Value& v = at(index);
    // The bits are kept, so an Integer of -1 reads as 4294967295.
    if (v.kind() == Value::Kind::Integer) return static_cast<uint32_t>(v.as_integer());
    if (v.kind() == Value::Kind::Number) return number_to_u32(v.as_number());
    fault(kNumeric);
}

// Entered once the inline get_f64 has found no numeric argument at this index, so what remains is
// the panic for a bad index or kind.
double ParametersExt::get_f64_other(std::size_t index) const {
    const Value& v = at(index);
    if (v.kind() == Value::Kind::Integer) return v.as_integer();
    if (v.kind() == Value::Kind::Number) return v.as_number();
    fault(kNumeric);
}

bool ParametersExt::get_bool(std::size_t index) const {
    const Value& v = at(index);
    if (v.kind() == Value::Kind::Bool) return v.as_bool();
    fault(kBoolean);
}

AvmString ParametersExt::get_string(Context& cx, std::size_t index) const {
    const Value& v = at(index);
    if (v.is_string()) return v.as_string();
    if (v.is_null()) return cx.strings.common().str_null.as_string();
    fault(kString);
}

std::optional<AvmString> ParametersExt::try_get_string(std::size_t index) const {
    const Value& v = at(index);
    if (v.is_string()) return v.as_string();
    if (v.is_null()) return std::nullopt;
    fault(kString);
}

Result<AvmString> ParametersExt::get_non_null_string(std::size_t index, std::string_view name) const {
    const Value& v = at(index);
    if (v.is_string()) return v.as_string();
    if (v.is_null()) return fail(non_null(name));
    fault(kString);
}

Result<Object> ParametersExt::get_object(std::size_t index, std::string_view name) const {
    const Value& v = at(index);
    if (v.is_object()) return v.as_object();
    if (v.is_null()) return fail(non_null(name));
    fault(kObject);
}

std::optional<Object> ParametersExt::try_get_object(std::size_t index) const {
    const Value& v = at(index);
    if (v.is_object()) return v.as_object();
    if (v.is_null()) return std::nullopt;
    fault(kObject);
}

Result<Object> ParametersExt::get_function(std::size_t index, std::string_view name) const {
    const Value& v = at(index);
    if (v.is_object() && v.as_object().kind == ObjectKind::FunctionObject) return v.as_object();
    if (v.is_null()) return fail(non_null(name));
    fault(kFunction);
}

Value ParametersExt::get_value(std::size_t index) const { return at(index); }

}  // namespace pennon_core::avm2
