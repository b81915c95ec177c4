#pragma once
// AS3 values to AMF0/AMF3 bytes and back, over the AMF readers and writers
// of lso_codec: what ByteArray.readObject and writeObject run.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/avm2/byte_array_storage.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {

struct Avm2;

// The bytes of one value with reference tables that start empty. Nesting past
// the stack budget gives StackOverflowError #1023, a write too large Error
// #1000 (both logged with `label`); an encoder failure is a host error.
Result<std::vector<uint8_t>> amf_write_value_bytes(Avm2& m, Value v, ObjectEncoding encoding, std::string_view label);

struct AmfRead {
    Value value;
    size_t taken = 0;  // bytes the value took
};
// Decodes one value from the front of the bytes and makes the AS3 value.
// Nesting past the stack budget gives #1023 (logged with `label`);
// undecodable data the host error "Error: Invalid object".
Result<AmfRead> amf_read_value(Avm2& m, std::span<const uint8_t> bytes, ObjectEncoding encoding,
                               std::string_view label);

}  // namespace pennon_core::avm2
