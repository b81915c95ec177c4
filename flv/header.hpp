#pragma once
// The FLV file header.
#include "flv/read.hpp"

namespace flv_reader {

struct Header {
    std::uint8_t version = 0;
    std::uint8_t type_flags = 0;
    std::uint32_t data_offset = 0;

    // On success the position becomes data_offset; on failure it is unchanged.
    static Result<Header> parse(Bytes input, std::uint64_t& position);
};

}  // namespace flv_reader
