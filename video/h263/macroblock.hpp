#pragma once
// The macroblock and block layers: headers, motion vector differences and
// run/level pairs.
#include <array>
#include <optional>
#include <vector>

#include "video/h263/reader.hpp"
#include "video/h263/types.hpp"

namespace h263_decoder::parser {

struct MacroblockHeader {
    enum class Kind : std::uint8_t { Uncoded, Stuffing, Coded };
    Kind kind = Kind::Uncoded;
    types::MacroblockType mb_type = types::MacroblockType::Inter;
    std::array<bool, 4> coded_luma{};  // Y0..Y3
    bool coded_cb = false;
    bool coded_cr = false;
    std::optional<std::int8_t> d_quantizer;
    std::array<types::MotionVector, 4> mvd{};
    int num_mvd = 0;
};

// One macroblock header. `options` are the modes in force for the picture.
Result<MacroblockHeader> decode_macroblock(H263Reader& reader, const types::Picture& picture, std::uint32_t options);

struct Block {
    std::optional<std::uint8_t> intradc;
    std::vector<types::TCoefficient> coefficients;  // reused between blocks
};

Result<void> decode_block(H263Reader& reader, std::uint32_t decoder_modes, const types::Picture& picture,
                          types::MacroblockType mb_type, bool coded, Block& out);

Result<std::int8_t> decode_dquant(H263Reader& reader);
Result<types::MotionVector> decode_motion_vector(H263Reader& reader, std::uint32_t options, bool has_plusptype);

}  // namespace h263_decoder::parser
