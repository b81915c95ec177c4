#pragma once
// AS3 values to AMF0/AMF3 bytes and back, over the AMF readers and writers
// of lso_codec: what ByteArray.readObject and writeObject run.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/avm2/byte_array_storage.hpp"
#include "core/avm2/value.hpp"
#include "lso/value.hpp"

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

// Values as AMF nodes for the messages that carry them (remoting calls and
// headers, LocalConnection arguments): one reference table for all of them
// when `one_table`, else a fresh one for each. Refusals as
// amf_write_value_bytes, logged with `label`.
Result<std::vector<lso_codec::Shared>> amf_write_value_nodes(Avm2& m, std::span<const Value> values,
                                                             ObjectEncoding encoding, bool one_table,
                                                             std::string_view label);

// The enumerable properties of an object as named elements (the body of a
// shared-object file), with one reference table. A refusal is named by its
// reason ("the value nests too deep", "the write needs more memory than is
// left") and not logged; an error a getter threw is the error.
struct AmfElements {
    std::vector<lso_codec::Element> elements;
    std::optional<std::string> refusal;
};
Result<AmfElements> amf_write_elements(Avm2& m, Object o, ObjectEncoding encoding);

// Nodes of one piece of data (a shared-object body, a message's arguments)
// made into values in order, sharing their reference tables; `amf0` numbers
// the AMF0 objects for references.
Result<std::vector<Value>> amf_read_nodes(Avm2& m, std::span<const lso_codec::Shared> nodes, bool amf0);

}  // namespace pennon_core::avm2
