#pragma once
// Shared-object file reader.
#include "lso/amf0/read.hpp"
#include "lso/amf3/read.hpp"
#include "lso/lso.hpp"

namespace lso_codec::read {

class Reader {
public:
    amf0::AMF0Decoder amf0;
    amf3::AMF3Decoder amf3;

    // The whole file, or an error; no part of a broken file is returned.
    std::expected<Lso, Error> parse(Bytes file);
};

}  // namespace lso_codec::read
