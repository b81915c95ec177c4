#pragma once
// Typed reads of a native's arguments. Before a native runs, the call has
// coerced each argument to its declared type and filled in declared
// defaults, so each accessor knows which kinds it can meet; any other kind,
// or an index past the list, is a fault of the native's declaration and
// stops the program. Only a null where the native needs an object, a
// function or a string is the script's fault: TypeError #2007 naming the
// parameter.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {

struct Context;

class ParametersExt {
public:
    explicit ParametersExt(std::span<const Value> args) noexcept : args_(args) {}

    std::size_t size() const noexcept { return args_.size(); }

    int32_t get_i32(std::size_t index) const;
    uint32_t get_u32(std::size_t index) const;
    // Numbers inline: setters of numbers read one on every call.
    double get_f64(std::size_t index) const {
        if (index < args_.size()) {
            const Value& v = args_[index];
            if (v.kind() == Value::Kind::Number) return v.as_number();
            if (v.kind() == Value::Kind::Integer) return v.as_integer();
        }
        return get_f64_other(index);
    }
    bool get_bool(std::size_t index) const;
    // Null reads as the string "null".
    AvmString get_string(Context& cx, std::size_t index) const;
    std::optional<AvmString> try_get_string(std::size_t index) const;
    Result<AvmString> get_non_null_string(std::size_t index, std::string_view name) const;
    Result<Object> get_object(std::size_t index, std::string_view name) const;
    std::optional<Object> try_get_object(std::size_t index) const;
    // A function object; any other object is a fault.
    Result<Object> get_function(std::size_t index, std::string_view name) const;
    Value get_value(std::size_t index) const;

private:
    double get_f64_other(std::size_t index) const;
    const Value& at(std::size_t index) const;
    std::span<const Value> args_;
};

// ToInt32 and ToUint32 of a Number: a truncation for magnitudes below 2^63,
// the full conversion above.
int32_t number_to_i32(double d) noexcept;
uint32_t number_to_u32(double d) noexcept;

}  // namespace pennon_core::avm2
