#pragma once
// AMF3 writer: one encoder per document, with reference tables that match the reader's.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "lso/value.hpp"

namespace lso_codec::amf3 {

using Buffer = std::vector<std::uint8_t>;
using Written = std::expected<void, Error>;
using ExternalEncoder = std::function<Written(Buffer&, const std::vector<Element>&)>;

// The largest length, count or index an AMF3 header carries.
inline constexpr std::uint32_t MAX_HEADER_VALUE = (1u << 28) - 1;

class AMF3Encoder {
public:
    std::map<std::string, ExternalEncoder, std::less<>> external_encoders;
    std::vector<SharedStr> string_reference_table;
    std::vector<ClassDefinition> trait_reference_table;
    std::vector<Value> object_reference_table;
    std::map<ObjectId, std::pair<std::uint8_t, std::size_t>> object_reference_map;

    Written write_value(Buffer& buf, const Value& value);
    Written write_byte_string(Buffer& buf, std::string_view bytes);
    // A signed 29-bit integer; values outside -2^28 .. 2^28-1 are refused.
    static Written write_int(Buffer& buf, std::int32_t value);
    Written write_object_element(Buffer& buf, const Value& value, std::optional<ObjectId> id,
                                 const std::vector<Element>& elements, const std::vector<Element>* custom,
                                 const ClassDefPtr& class_def);

private:
    struct Writer;
    Written write_header(Buffer& buf, std::size_t count);
    Written write_index(Buffer& buf, std::uint8_t marker, std::size_t index);
    // Reference policy for the kinds written by equality: true when a reference was written.
    std::expected<bool, Error> reuse_equal(Buffer& buf, std::uint8_t marker, const Value& value, ObjectId id);
    std::size_t enter(const Value& value);
    void record(ObjectId id, std::uint8_t marker, std::size_t index) { object_reference_map[id] = {marker, index}; }

    std::unordered_map<std::string_view, std::size_t> string_index_;
    // The entries of object_reference_table written by equality, by a hash of
    // their contents (an id where they have one), so that finding an equal
    // one compares only the entries of one hash.
    std::unordered_multimap<std::size_t, std::size_t> equal_index_;
};

}  // namespace lso_codec::amf3
