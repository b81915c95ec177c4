#include "core/avm2/flash/media/frequency_bands.hpp"

#include <kiss_fftr.h>

#include <cmath>
#include <mutex>

namespace pennon_avm2_flash::frequency_bands {
namespace {

// Planned once for the process, on first use. kissfft keeps scratch space
// in the plan, so one transform runs at a time.
struct BandsPlan {
    std::mutex running;
    kiss_fftr_cfg cfg = kiss_fftr_alloc(2048, 0, nullptr, nullptr);
};

BandsPlan& bands_plan() {
    static BandsPlan plan;
    return plan;
}

}  // namespace

std::array<float, 1025> real_parts(const std::array<float, 2048>& input) {
    BandsPlan& plan = bands_plan();
    std::array<kiss_fft_cpx, 1025> out{};
    {
        std::lock_guard lock(plan.running);
        kiss_fftr(plan.cfg, input.data(), out.data());
    }
    std::array<float, 1025> re{};
    for (std::size_t k = 0; k < re.size(); ++k) re[k] = out[k].r;
    return re;
}

std::array<float, 512> compute(History history, bool fft_mode, std::int32_t stretch_factor) {
    if (fft_mode) {
        for (std::size_t ch = 0; ch < 2; ++ch) {
            std::array<float, 2048> in{};
            for (std::size_t i = 0; i < 512; ++i) in[i] = history[i][ch];
            const auto re = real_parts(in);
            // ln 0 is minus infinity, which the clamp makes 0.
            for (std::size_t k = 0; k < 512; ++k) history[k][ch] = std::max(std::log(std::fabs(re[k])), 0.0f) / 4.0f;
        }
    }
    if (stretch_factor == 0)
        for (std::size_t i = 0; i < 256; ++i) history[i] = history[2 * i];
    // In 32-bit arithmetic: -2^31 - 1 wraps to 2^31 - 1.
    const std::int32_t less = static_cast<std::int32_t>(static_cast<std::uint32_t>(stretch_factor) - 1u);
    const std::uint32_t repeat = less >= 2 ? static_cast<std::uint32_t>(less) : 1u;
    std::array<float, 512> out{};
    for (std::size_t ch = 0; ch < 2; ++ch) {
        std::size_t written = 0;
        for (std::size_t frame = 0; written < 256 && frame < history.size(); ++frame)
            for (std::uint32_t r = 0; r < repeat && written < 256; ++r) out[ch * 256 + written++] = history[frame][ch];
    }
    return out;
}

}  // namespace pennon_avm2_flash::frequency_bands
