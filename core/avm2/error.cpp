/*
 * Builds, formats and carries failures. Error::make looks up a template through the current table,
 * fills in the arguments and stores the text in a heap Record with state Raised; the other
 * factories store a value or a host text instead. The state decides which fields of the Record
 * mean anything, and the rest keep their defaults. A moved-from Error has no Record: only
 * call_stack, keep_raise_stack and trace check for that.
 */
#include "core/avm2/error.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

#include "core/avm2/error_messages.hpp"
#include "wstr/format.hpp"

namespace pennon_core::avm2 {

namespace {
// Atomic, so the table can be swapped while another thread formats a message.
std::atomic<ErrorMessageTable> g_table{&error_message_text};
}

std::string_view error_class_name(ErrorClass c) noexcept {
    static constexpr std::string_view names[] = {
        "Error",          "ArgumentError", "DefinitionError",    "EvalError",          "RangeError",
        "ReferenceError", "SecurityError", "SyntaxError",        "TypeError",          "UninitializedError",
        "URIError",       "VerifyError",   "StackOverflowError", "ScriptTimeoutError", "IOError",
        "EOFError",
    };
    // The names stand in the order of the enumerators, so a new ErrorClass needs its name at the
    // same place.
    return names[static_cast<int>(c)];
}

void set_error_message_table(ErrorMessageTable table) noexcept { g_table.store(table); }

std::optional<std::string_view> raw_error_message(uint32_t code) noexcept {
    // Loaded once, so the null test and the call see the same pointer even if another thread swaps
    // the table in between.
    const ErrorMessageTable t = g_table.load();
    return t ? t(code) : std::nullopt;
}

WString format_error_message_internal(uint32_t code, WStr tmpl, std::span<const WStr> args) {
    WString out;
    out.push_utf8(fmt::format("Error #{}: ", code));
    const uint32_t n = tmpl.len();
    uint32_t i = 0;
    while (i < n) {
        const uint16_t c = tmpl.at(i);
        if (c != '%') {
            out.push(c);
            ++i;
            continue;
        }
        if (i + 1 == n) {
            out.push('%');
            break;
        }
        const uint16_t d = tmpl.at(i + 1);
        if (d >= '1' && d <= '9') {
            // "%1" is args[0]. A placeholder without an argument leaves "%" and loses its digit:
            // "%2 of %3" with the arguments a and b gives "b of %".
            const size_t k = d - '1';
            if (k < args.size()) out.push_str(args[k]);
            else out.push('%');
            i += 2;
            continue;
        }
        // Another character, "0" or "%" included, is read again as the current one.
        out.push('%');
        // Steps by one, so in "%%1" the second "%" still opens a placeholder: with the argument x
        // the result is "%x".
        ++i;
    }
    return out;
}

WString error_message(uint32_t code, std::span<const WStr> args) {
    if (auto t = raw_error_message(code)) return format_error_message_internal(code, WStr::from_latin1(*t), args);
    WString out;
    out.push_utf8(fmt::format("Error #{}", code));
    return out;
}

struct Error::Record {
    State state;
    ErrorClass cls = ErrorClass::Error;
    uint32_t code = 0;
    WString message;
    Value value;
    std::string host;
    std::vector<pennon_gc::Gc<MethodData>> call_stack;
};

Error::Error(std::unique_ptr<Record, Drop> r) noexcept : r_(std::move(r)) {}
// Defined here, where Record is complete; the header knows it only by name, yet the defaulted
// destructor there must be able to delete one.
void Error::Drop::operator()(Record* r) const noexcept { delete r; }

std::unique_ptr<Error::Record, Error::Drop> Error::new_record() { return std::unique_ptr<Record, Drop>(new Record{}); }

Error Error::from_value(Value v) {
    auto r = new_record();
    r->state = State::Value;
    r->value = v;
    return Error(std::move(r));
}

Error Error::from_thrown_value(Value v, std::span<const pennon_gc::Gc<MethodData>> innermost) {
    auto r = new_record();
    r->state = State::Value;
    r->value = v;
    r->call_stack.assign(innermost.begin(), innermost.end());
    return Error(std::move(r));
}

std::span<const pennon_gc::Gc<MethodData>> Error::call_stack() const noexcept {
    if (!r_) return {};
    return r_->call_stack;
}

void Error::keep_raise_stack(std::span<const pennon_gc::Gc<MethodData>> running) {
    // The first non-empty stack wins, so a later call for the same error cannot replace it.
    if (!r_ || r_->state != State::Raised || !r_->call_stack.empty()) return;
    // As many as error objects keep.
    constexpr size_t kKept = 64;
    // With 100 running methods this copies entries 36 to 99; with 10, all of them.
    r_->call_stack.assign(running.end() - std::min(running.size(), kKept), running.end());
}

Error Error::from_error_object(Value object) {
    auto r = new_record();
    r->state = State::Object;
    r->value = object;
    return Error(std::move(r));
}

Error Error::raised(ErrorClass cls, uint32_t code, WString message) {
    auto r = new_record();
    r->state = State::Raised;
    r->cls = cls;
    r->code = code;
    r->message = std::move(message);
    return Error(std::move(r));
}

Error Error::make(ErrorClass cls, uint32_t code, std::span<const WStr> args) {
    return raised(cls, code, error_message(code, args));
}

Error Error::host(std::string text) {
    auto r = new_record();
    r->state = State::Host;
    r->host = std::move(text);
    return Error(std::move(r));
}

Error::State Error::state() const noexcept { return r_->state; }
ErrorClass Error::error_class() const noexcept { return r_->cls; }
uint32_t Error::code() const noexcept { return r_->code; }
WStr Error::message() const noexcept { return r_->message.as_wstr(); }
Value Error::value() const noexcept { return r_->value; }
const std::string& Error::host_text() const noexcept { return r_->host; }

std::string Error::debug() const {
    if (r_->state == State::Host) return fmt::format("HostError({:?})", r_->host);
    return "AvmError";
}

std::string Error::text() const {
    if (r_->state == State::Raised) return fmt::format("{}: {}", error_class_name(r_->cls), r_->message.as_wstr());
    if (r_->state == State::Host) return r_->host;
    return debug();
}

// Reports the collected references a Record holds. A new Gc or Value field must be visited here
// too, or the collector would not learn of it from this error.
void Error::trace(pennon_gc::Tracer& t) const {
    if (!r_) return;
    r_->value.trace(t);
    for (const auto& m : r_->call_stack) t.visit(m);
}

}  // namespace pennon_core::avm2
