#include "strata/common/strip.hpp"

#include "base/panic.hpp"

namespace strata_common {

Strip Strip::make(std::uint16_t x, std::uint16_t y, std::uint64_t alpha_idx, bool fill_gap) {
    if (alpha_idx > MAX_ALPHA_IDX) pennon::panic("`alpha_idx` too large");
    return {x, y, static_cast<std::uint32_t>(alpha_idx) | (fill_gap ? FILL_GAP_BIT : 0u)};
}

Strip sentinel_strip(std::uint16_t y, std::uint64_t alpha_len) { return Strip::make(0xffff, y, alpha_len, false); }

void StripStorage::apply_generation_mode() {
    switch (generation_mode.kind) {
        case GenerationMode::Kind::Replace: strips.clear(); break;
        case GenerationMode::Kind::Append: break;
        case GenerationMode::Kind::ReplaceAfter:
            if (strips.size() > generation_mode.n) strips.resize(generation_mode.n);
            break;
    }
}

}  // namespace strata_common
