// Reads arbitrary bytes as one AMF value into AS3 values (the first byte picks
// AMF0 or AMF3), as ByteArray.readObject does, and writes what it read back.
// One-letter class aliases name builtin classes (sealed, dynamic, with
// constructors that want arguments, primitive element classes of Vectors), so
// hostile aliased objects and typed Vectors reach their classes. Every
// failure must come back as an error.
#include <cstddef>
#include <cstdint>

#include "core/avm2/class_registry.hpp"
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
        const SystemClass aliased[] = {SystemClass::Date,
                                       SystemClass::flash_utils_ByteArray,
                                       SystemClass::Error,
                                       SystemClass::Array,
                                       SystemClass::flash_utils_Dictionary,
                                       SystemClass::XML,
                                       SystemClass::int_,
                                       SystemClass::String,
                                       SystemClass::RegExp,
                                       SystemClass::Namespace,
                                       SystemClass::QName,
                                       SystemClass::Vector};
        char letter = 'a';
        for (const SystemClass c : aliased) {
            const char name[2] = {letter++, 0};
            m.class_aliases.emplace_back(AvmString::new_utf8(mc, name), cx.system_classes.get(c));
        }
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
