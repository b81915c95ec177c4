/*
 * Advances a shift-register state by one step per call and hashes it into a non-negative 31-bit
 * number.
 */
#include "core/common/avm_rng.hpp"

namespace pennon_core {
namespace {

std::int32_t wrap(std::uint32_t v) noexcept { return static_cast<std::int32_t>(v); }
std::uint32_t u(std::int32_t v) noexcept { return static_cast<std::uint32_t>(v); }

}  // namespace

std::int32_t AvmRng::generate_random_number(std::chrono::system_clock::time_point now) noexcept {
    // Zero also has to be replaced because the shift step maps it to itself.
    if (state_ == 0) {
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
        state_ = static_cast<std::uint32_t>(static_cast<std::uint64_t>(us));
    }
    state_ = (state_ & 1u) ? (state_ >> 1) ^ 0x48000000u : state_ >> 1;

    std::int32_t n = wrap(state_);
    std::int32_t a = wrap(u(n) * 71u);
    // a stays signed so that a >> 21 copies its sign bit; the rest is unsigned, where overflow
    // wraps.
    n = wrap(u(wrap(u(a) << 13) ^ a) - u(a >> 21));
    std::uint32_t m = ((u(n) * u(n) * 15731u + 789221u) * u(n) + 1376312589u) & 0x7FFFFFFFu;
    n = wrap(m + u(n));
    return wrap((u(wrap(u(n) << 13) ^ n) - u(n >> 21)) & 0x7FFFFFFFu);
}

}  // namespace pennon_core
