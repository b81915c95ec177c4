#pragma once
// SharedObject: its class body, members, and the encoding of an object's
// data that flush and getSize share.
#include <optional>
#include <string>
#include <vector>

#include "core/avm1/globals/classes.hpp"

namespace pennon_core::avm1::globals::shared_object {

struct Encoded {
    // False when `this` has no SharedObject payload.
    bool handled = false;
    std::string key;
    // None with no refusal: nothing to write.
    std::optional<std::vector<std::uint8_t>> bytes;
    std::optional<std::string> refusal;
};
Result<Encoded> encode(Activation& activation, Object this_obj);

// A stored file's elements as a data object: none when it does not parse,
// too deep when it nests past the stack's budget.
struct FileData {
    std::optional<Object> data;
    bool too_deep = false;
};
FileData data_from_file(Activation& activation, std::span<const std::uint8_t> bytes);

}  // namespace pennon_core::avm1::globals::shared_object
