#pragma once
// The variable-length code tables of the macroblock and block layers, as tree
// tables for H263Reader::read_vlc.
#include <cstdint>
#include <span>

#include "video/h263/reader.hpp"
#include "video/h263/types.hpp"

namespace h263_decoder::parser::vlc {

enum class Code : std::uint8_t { Valid, Stuffing, Escape, Invalid };

struct Mcbpc {
    Code code = Code::Invalid;
    types::MacroblockType mb_type = types::MacroblockType::Inter;
    bool cb = false;
    bool cr = false;
};

struct Cbpy {
    Code code = Code::Invalid;
    std::uint8_t bits = 0;  // Y0 in bit 3 .. Y3 in bit 0, as listed for intra macroblocks
};

struct Mvd {
    Code code = Code::Invalid;
    std::int16_t value = 0;  // half pixels, sign included
};

struct TCoef {
    Code code = Code::Invalid;
    bool last = false;
    std::uint8_t run = 0;
    std::uint8_t level = 0;  // magnitude; a sign bit follows the code
};

const VlcTable<Mcbpc>& mcbpc_i();
const VlcTable<Mcbpc>& mcbpc_p();
const VlcTable<Cbpy>& cbpy();
const VlcTable<Mvd>& mvd();
const VlcTable<TCoef>& tcoef();

}  // namespace h263_decoder::parser::vlc
