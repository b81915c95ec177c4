#pragma once
// The framebuffer-fetch self-check's answers: how each target's image came out,
// and the words its caller logs them in.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pennon_render_gpu::fetch_check {

// One target's image: pixels that kept the clear colour, pixels of another
// wrong colour, and the 4 x 2 blocks holding any wrong pixel.
struct Count {
    std::uint32_t samples = 1;
    std::uint32_t kept_clear = 0;
    std::uint32_t wrong = 0;
    std::uint32_t blocks = 0;
    bool failing() const { return kept_clear + wrong > 0; }
    bool operator==(const Count&) const = default;
};

// One target's image (256 x 96, 4 bytes a pixel, in the check's format): none
// when no pixel was written.
std::optional<Count> count_target(std::span<const std::uint8_t> image, std::uint32_t samples, bool bgra);

struct Outcome {
    // What went wrong per failing target ("" when nothing did).
    static std::string describe(std::span<const Count> counts);
    // The sample counts checked: "1x and 4x".
    static std::string samples(std::span<const Count> counts);
};

}  // namespace pennon_render_gpu::fetch_check
