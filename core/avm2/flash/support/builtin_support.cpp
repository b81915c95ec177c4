// The builtin library's own support natives: the stub reports and warnings
// of package __pennon__, and the memory intrinsics casi32 and mfence.
#include <optional>
#include <string>

#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::Context;
using avm2::ParametersExt;
using avm2::Result;
using avm2::Value;
using Args = std::span<const Value>;
using pennon_core::Stub;

// A null name is recorded as "null"; the texts are copied by the collection.
std::string name_arg(Context& cx, const ParametersExt& p, std::size_t i) { return utf8(p.get_string(cx, i)); }

// An argument that was not passed and one that yields no string both mean no note, while an empty
// string is still a note.
std::optional<std::string> note_arg(const ParametersExt& p, std::size_t i) {
    if (i >= p.size()) return std::nullopt;
    const auto s = p.try_get_string(i);
    if (!s) return std::nullopt;
    return utf8(*s);
}

// Arguments are class, method and an optional note. The strings are locals because the stub is
// given a view of the note, which must stay valid until encounter returns.
Result<Value> stub_method(Context& cx, Value, Args args) {
    const ParametersExt p(args);
    const std::string cls = name_arg(cx, p, 0), method = name_arg(cx, p, 1);
    const auto note = note_arg(p, 2);
    update_context(cx).stubs.encounter(
        Stub::avm2_method(cls, method, note ? std::optional<std::string_view>(*note) : std::nullopt));
    return Value::undefined();
}

Result<Value> stub_getter(Context& cx, Value, Args args) {
    const ParametersExt p(args);
    // The two names are temporaries that last until the end of this full expression, so they
    // outlive the encounter call. Building the Stub in a separate statement would end them before
    // it is recorded.
    update_context(cx).stubs.encounter(Stub::avm2_getter(name_arg(cx, p, 0), name_arg(cx, p, 1)));
    return Value::undefined();
}

Result<Value> stub_setter(Context& cx, Value, Args args) {
    const ParametersExt p(args);
    update_context(cx).stubs.encounter(Stub::avm2_setter(name_arg(cx, p, 0), name_arg(cx, p, 1)));
    return Value::undefined();
}

Result<Value> stub_constructor(Context& cx, Value, Args args) {
    const ParametersExt p(args);
    const std::string cls = name_arg(cx, p, 0);
    // A constructor has no member name, so the note sits at index 1 here and not at 2 as for a
    // method.
    const auto note = note_arg(p, 1);
    update_context(cx).stubs.encounter(
        Stub::avm2_constructor(cls, note ? std::optional<std::string_view>(*note) : std::nullopt));
    return Value::undefined();
}

// Each value as a String, joined by spaces; the first conversion that
// throws ends the call with its error and nothing is logged.
Result<Value> log_warn(Context& cx, Value, Args args) {
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto s = PENNON_TRY(avm2::to_string_full(*cx.machine, args[i]));
        // The space goes before each value but the first, so "a" and 1 give "a 1". A call with no
        // arguments logs an empty text.
        if (i) text += ' ';
        text += utf8(s);
    }
    PENNON_WARN("pennon_core::avm2::globals::__pennon__", "{}", text);
    return Value::undefined();
}

// A missing argument, or one that yields no string, answers false.
Result<Value> is_dependent(Context&, Value, Args args) {
    const auto s = ParametersExt(args).try_get_string(0);
    return Value::boolean(s && s->is_dependent());
}

// The domain of the innermost running method outside the builtin library.
avm2::Domain calling_domain(Context& cx) {
    // The innermost call is last, so the walk runs from the end. Builtin frames are passed over
    // because the native is itself reached through the library, whose domain is not the one whose
    // memory the movie's code means. Entries can be null or lack a unit. With no outside caller
    // the builtin domain is the answer.
    const auto methods = cx.machine->calls.methods();
    for (std::size_t i = methods.size(); i-- > 0;)
        if (methods[i] && methods[i]->unit && methods[i]->unit->domain != cx.builtin_domain)
            return methods[i]->unit->domain;
    return cx.builtin_domain;
}

// Compare and swap on four bytes of the calling domain's memory: the replacement is stored only if
// the present value equals the expected one.
Result<Value> casi32(Context& cx, Value, Args args) {
    const ParametersExt p(args);
    // Widened to 64 bits so that address + 4 cannot overflow near the top of the 32-bit range.
    const std::int64_t address = p.get_i32(0);
    const std::int32_t expected = p.get_i32(1), replacement = p.get_i32(2);
    const avm2::Domain domain = calling_domain(cx);
    const std::int64_t length = static_cast<std::int64_t>(avm2::domain_memory(domain).size());
    // With 1024 bytes, 1020 passes, while 1022 fails on alignment and 1024 on range. The length is
    // signed so that a memory shorter than four bytes gives a negative limit instead of wrapping
    // round to a huge one.
    if (address % 4 != 0 || address > length - 4)
        return avm2::fail(avm2::Error::make(avm2::ErrorClass::RangeError, 1506, {}));
    update_context(cx).stubs.encounter(Stub::avm2_method("avm2.intrinsics.memory", "casi32"));
    // Negative multiples of four get past the test above, since -4 % 4 is 0 and -4 is not over the
    // limit. So -4 ends here with 2030, while -3 has already failed with 1506.
    if (address < 0 || address + 4 > length) return avm2::fail(avm2::Error::make(avm2::ErrorClass::EOFError, 2030, {}));
    const auto bytes = avm2::domain_memory_mut(cx.mc(), domain).subspan(static_cast<std::size_t>(address), 4);
    // Assembled byte by byte as little-endian, whatever the host's order: 1, 2, 0, 0 reads as 1 +
    // 2 * 256 = 513.
    const std::uint32_t read = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                               (static_cast<std::uint32_t>(bytes[2]) << 16) |
                               (static_cast<std::uint32_t>(bytes[3]) << 24);
    const auto value = static_cast<std::int32_t>(read);
    if (value == expected) {
        // Unsigned, so the shifts bring in zeros; the lowest byte is written first, matching the
        // read above.
        const auto w = static_cast<std::uint32_t>(replacement);
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(w >> (8 * i));
    }
    // This is the value from before any store, so a caller learns that the swap took place by
    // comparing it with the expected one.
    return Value::integer(value);
}

Result<Value> mfence(Context& cx, Value, Args) {
    update_context(cx).stubs.encounter(Stub::avm2_method("avm2.intrinsics.memory", "mfence"));
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// The functions sit in an unnamed namespace and cannot be named from other source files; these
// constants are how the rest of the program gets at them.
const NativeMethod avm2_intrinsics_memory_casi32::call = &casi32;
const NativeMethod avm2_intrinsics_memory_mfence::call = &mfence;
const NativeMethod pennon_isDependent::call = &is_dependent;
const NativeMethod pennon_log_warn::call = &log_warn;
const NativeMethod pennon_stub_constructor::call = &stub_constructor;
const NativeMethod pennon_stub_getter::call = &stub_getter;
const NativeMethod pennon_stub_method::call = &stub_method;
const NativeMethod pennon_stub_setter::call = &stub_setter;
}  // namespace pennon_core::avm2::natives
