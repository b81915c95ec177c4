#pragma once
// The failure of a machine operation: a script error that handlers may catch,
// or a host error that ends the running script. One owned pointer, so a result
// that may fail stays small.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/try.hpp"  // how a Result's failure is passed up
#include "core/avm2/value.hpp"
#include "wstr/common.hpp"

namespace pennon_core::avm2 {

using pennon_wstr::WStr;
using pennon_wstr::WString;

// The AS3 error classes the machine raises.
enum class ErrorClass : uint8_t {
    Error,
    ArgumentError,
    DefinitionError,
    EvalError,
    RangeError,
    ReferenceError,
    SecurityError,
    SyntaxError,
    TypeError,
    UninitializedError,
    URIError,
    VerifyError,
    StackOverflowError,
    ScriptTimeoutError,
    IOError,
    EOFError,
};
std::string_view error_class_name(ErrorClass c) noexcept;

// The message template of an error number, or nothing: the machine's message
// table unless another is set (nullptr: none, every number formats bare).
using ErrorMessageTable = std::optional<std::string_view> (*)(uint32_t code);
void set_error_message_table(ErrorMessageTable table) noexcept;
std::optional<std::string_view> raw_error_message(uint32_t code) noexcept;

// "Error #code: " and the template with "%1".."%9" replaced by the arguments.
WString format_error_message_internal(uint32_t code, WStr tmpl, std::span<const WStr> args);
// The same with the table's template; a number without one gives "Error #code".
WString error_message(uint32_t code, std::span<const WStr> args);

struct MethodData;

class Error {
public:
    enum class State : uint8_t {
        Value,   // a thrown value
        Object,  // an error object
        Raised,  // made by the machine: class, number and text, not yet an object
        Host,    // not catchable
    };

    static Error from_value(Value v);
    // A thrown value that is no error object, with the innermost entries of
    // the call stack at the throw (outermost first).
    static Error from_thrown_value(Value v, std::span<const pennon_gc::Gc<MethodData>> innermost);
    static Error from_error_object(Value object);
    static Error raised(ErrorClass cls, uint32_t code, WString message);
    // Formats the message from the table (see error_message).
    static Error make(ErrorClass cls, uint32_t code, std::span<const WStr> args);
    static Error make(ErrorClass cls, uint32_t code, std::initializer_list<WStr> args) {
        return make(cls, code, std::span<const WStr>(args.begin(), args.size()));
    }
    static Error host(std::string text);

    Error(Error&&) noexcept = default;
    Error& operator=(Error&&) noexcept = default;
    ~Error() = default;

    State state() const noexcept;
    bool is_script() const noexcept { return state() != State::Host; }
    // Raised errors only.
    ErrorClass error_class() const noexcept;
    uint32_t code() const noexcept;
    WStr message() const noexcept;
    // Value and Object states.
    Value value() const noexcept;
    // The call stack kept with a thrown value, or with a raised error where it
    // was raised (empty for the other states).
    std::span<const pennon_gc::Gc<MethodData>> call_stack() const noexcept;
    // A raised error without a kept stack keeps the innermost 64 of these
    // (outermost first): the methods running where it was raised, natives
    // among them, which have returned by the time it becomes an object.
    void keep_raise_stack(std::span<const pennon_gc::Gc<MethodData>> running);
    // The host text.
    const std::string& host_text() const noexcept;

    // "AvmError" for script errors, "HostError(text)" for host errors.
    std::string debug() const;
    // Raised errors: "VerifyError: Error #1107: ..."; others as debug.
    std::string text() const;

    void trace(pennon_gc::Tracer& t) const;

private:
    struct Record;
    struct Drop {
        void operator()(Record* r) const noexcept;
    };
    explicit Error(std::unique_ptr<Record, Drop> r) noexcept;
    static std::unique_ptr<Record, Drop> new_record();
    std::unique_ptr<Record, Drop> r_;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(Error e) { return std::unexpected<Error>(std::move(e)); }

}  // namespace pennon_core::avm2
