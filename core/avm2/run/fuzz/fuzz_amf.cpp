// Reads arbitrary bytes as one AMF value into AS3 values (the first byte picks
// AMF0 or AMF3), as ByteArray.readObject does, and writes what it read back.
// Every failure must come back as an error.
#include <cstddef>
#include <cstdint>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/run/amf_values.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/tests/strings_arena.hpp"
#include "core/common/string_context.hpp"

using namespace pennon_core::avm2;
using pennon_common::avm_string::StringContext;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    set_error_message_table(&error_message_text);
    const ObjectEncoding encoding = (data[0] & 1) ? ObjectEncoding::Amf3 : ObjectEncoding::Amf0;
    avm2_test::with_strings_arena([&](pennon_gc::Mutation& mc, StringContext& strings) {
        Context cx{strings};
        Avm2 m(cx);
        auto read = amf_read_value(m, {data + 1, size - 1}, encoding, "fuzz");
        if (!read) {
            (void)describe_error(m, read.error());
            return;
        }
        if (read->taken > size - 1) __builtin_trap();
        auto written = amf_write_value_bytes(m, read->value, encoding, "fuzz");
        if (!written) (void)describe_error(m, written.error());
    });
    return 0;
}
