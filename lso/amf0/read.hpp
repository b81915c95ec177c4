#pragma once
// AMF0 reader: one decoder per document, with its reference table and the AMF3
// state used after the AVM+ marker.
#include <optional>
#include <vector>

#include "lso/amf3/read.hpp"
#include "lso/value.hpp"

namespace lso_codec::amf0 {

Parsed<SharedStr> parse_string(Bytes input);
Parsed<SharedStr> parse_long_string_internal(Bytes input);

class AMF0Decoder {
public:
    std::vector<Shared> cache;
    amf3::AMF3Decoder amf3;

    Parsed<Shared> parse_single_element(Bytes input);
    Parsed<Element> parse_element(Bytes input);
    Parsed<std::vector<Element>> parse_array_element(Bytes input);

    // The table position holding this very value (by identity, not by equal
    // contents), when it is one a 16-bit reference can name.
    static std::optional<Reference> as_reference(const std::vector<Shared>& table, const Shared& value);

private:
    Parsed<Shared> parse_value(std::uint8_t marker, Bytes input);
    Parsed<Shared> parse_element_strict_array(Bytes input);

    std::size_t depth_ = 0;
    Shared placeholder_ = make(val::Undefined{});
};

}  // namespace lso_codec::amf0
