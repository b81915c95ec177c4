// JSON.parse over arbitrary text in either string width (the first byte
// picks the width, a reviver and the indentation), then JSON.stringify of
// what it read. Every failure must come back as an error, and what
// stringify writes must parse again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/json.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/tests/machine_fixture.hpp"
#include "core/avm2/tests/strings_arena.hpp"
#include "core/common/string_context.hpp"

using namespace pennon_core::avm2;
using pennon_common::avm_string::StringContext;

namespace {

uint32_t g_calls = 0;

// Keeps most values, drops every seventh, replaces every eleventh.
Result<Value> reviver(Context&, Value, std::span<const Value> args) {
    ++g_calls;
    if (g_calls % 7 == 0) return Value::undefined();
    if (g_calls % 11 == 0) return Value::integer(static_cast<int32_t>(g_calls));
    return args.size() > 1 ? args[1] : Value::undefined();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    set_error_message_table(&error_message_text);
    const uint8_t mode = data[0];
    avm2_test::with_strings_arena([&](pennon_gc::Mutation& mc, StringContext& strings) {
        Context cx{strings};
        Avm2 m(cx);
        AvmString text;
        if (mode & 1) {
            std::vector<uint16_t> units;
            for (size_t i = 1; i + 1 < size; i += 2) units.push_back(static_cast<uint16_t>(data[i] | data[i + 1] << 8));
            text = AvmString::make(mc, WString::from_buf(std::move(units)));
        } else {
            text = AvmString::make(mc, WStr::from_bytes(pennon_wstr::Bytes(data + 1, size - 1)));
        }
        g_calls = 0;
        const Value fn = (mode & 2) ? Value::object(avm2_test::native_function(m, &reviver)) : Value::null();
        const Value args[] = {Value::string(text), fn};
        auto parsed = globals::json_parse_core()(cx, Value::undefined(), std::span<const Value>(args));
        if (!parsed) {
            (void)describe_error(m, parsed.error());
            return;
        }
        const Value out_args[] = {*parsed, Value::null(), Value::integer((mode >> 2) & 15)};
        auto written = globals::json_stringify()(cx, Value::undefined(), std::span<const Value>(out_args));
        if (!written) {
            (void)describe_error(m, written.error());
            return;
        }
        if (written->is_string()) {
            auto again = globals::json_parse_text(cx, written->as_string());
            if (std::holds_alternative<globals::json::Failure>(again)) __builtin_trap();
        }
    });
    return 0;
}
