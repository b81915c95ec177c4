#pragma once
// A local shared object as stored in a ".sol" file.
#include <cstdint>
#include <vector>

#include "lso/value.hpp"

namespace lso_codec {

enum class AmfVersion : std::uint8_t { AMF0 = 0, AMF3 = 3 };

struct LsoHeader {
    std::uint32_t length = 0;
    SharedStr name;
    AmfVersion format_version = AmfVersion::AMF0;
};

struct Lso {
    LsoHeader header;
    std::vector<Element> body;
};

}  // namespace lso_codec
