#pragma once
// The macroblock and block layers: headers, motion vector differences and
// run/level pairs.
#include <array>
#include <cstddef>
#include <optional>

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

// A block's run/level pairs. A block holds at most 64 coefficients; one past
// that marks the block overflowed (its runs pass the last coefficient, so it
// is dropped) instead of growing.
class Coefficients {
public:
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    bool overflowed() const { return count_ > kCapacity; }
    void push_back(types::TCoefficient c) {
        if (count_ < kCapacity) items_[count_] = c;
        if (count_ <= kCapacity) ++count_;
    }
    const types::TCoefficient& operator[](std::size_t i) const { return items_[i]; }
    const types::TCoefficient* begin() const { return items_.data(); }
    const types::TCoefficient* end() const { return items_.data() + (overflowed() ? kCapacity : count_); }

private:
    static constexpr std::size_t kCapacity = 64;
    std::array<types::TCoefficient, kCapacity> items_;
    std::size_t count_ = 0;
};

struct Block {
    std::optional<std::uint8_t> intradc;
    Coefficients coefficients;
};

Result<void> decode_block(H263Reader& reader, std::uint32_t decoder_modes, const types::Picture& picture,
                          types::MacroblockType mb_type, bool coded, Block& out);

Result<std::int8_t> decode_dquant(H263Reader& reader);
Result<types::MotionVector> decode_motion_vector(H263Reader& reader, std::uint32_t options, bool has_plusptype);

}  // namespace h263_decoder::parser
