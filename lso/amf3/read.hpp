#pragma once
// AMF3 reader: one decoder per document, with its string, trait and object tables.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lso/value.hpp"

namespace lso_codec::amf3 {

class AMF3Decoder;
using ExternalDecoder = std::function<Parsed<std::vector<Element>>(Bytes, AMF3Decoder&)>;

// One U29 header as an unsigned 29-bit number.
Parsed<std::uint32_t> read_int(Bytes input);

class AMF3Decoder {
public:
    // Entries are shared with the values that use them: a reference costs no copy.
    std::vector<SharedStr> string_reference_table;
    std::vector<ClassDefPtr> trait_reference_table;
    std::vector<Shared> object_reference_table;
    std::map<std::string, std::shared_ptr<ExternalDecoder>, std::less<>> external_decoders;
    std::int64_t object_id = 0;

    Parsed<Shared> parse_single_element(Bytes input);
    // A string header and its bytes through the string table; no UTF-8 check.
    Parsed<SharedStr> parse_byte_stream(Bytes input);
    Parsed<ClassDefPtr> parse_class_def(std::uint32_t header, Bytes input);
    Parsed<std::vector<Element>> parse_object_static(Bytes input, const ClassDefinition& def);
    Parsed<Shared> parse_element_xml(Bytes input, bool is_e4x);
    // A top-level element: a UTF-8 name then one value.
    Parsed<Element> parse_body(Bytes input);

    // Nesting already entered by an enclosing reader (the AMF0 reader sets it).
    std::size_t depth = 0;

private:
    static constexpr std::size_t NO_ENTRY = static_cast<std::size_t>(-1);
    // A string and the table entry it came from (NO_ENTRY for the empty string).
    Parsed<std::pair<SharedStr, std::size_t>> stream(Bytes input);
    // Whether an entry is valid UTF-8; checked once per entry, however often it is used.
    bool entry_is_utf8(std::size_t index);
    // parse_byte_stream with the UTF-8 requirement.
    Parsed<SharedStr> parse_text(Bytes input);
    Parsed<Shared> parse_value(std::uint8_t marker, Bytes input);
    Parsed<Shared> parse_object(Bytes input);
    Parsed<Shared> parse_element_array(Bytes input);
    Parsed<Shared> parse_element_object_vector(Bytes input);
    Parsed<Shared> parse_element_dict(Bytes input);
    Parsed<Shared> parse_numeric_vector(std::uint8_t marker, Bytes input);
    Parsed<Shared> parse_date(Bytes input);
    Parsed<Shared> parse_byte_array(Bytes input);
    Shared resolve(std::uint32_t index);

    std::vector<signed char> string_valid_;  // per string entry: -1 unknown, 0 invalid, 1 valid
};

}  // namespace lso_codec::amf3
