// Reading the framebuffer-fetch self-check's images: every pixel should be the
// base green; the others are told apart as the clear colour kept or another
// wrong colour, and counted with the 4 x 2 blocks they fall in.
#include "base/panic.hpp"
#include "render/gpu/checks/fetch_objects.hpp"
#include "render/gpu/checks/fetch_scene.hpp"

#include <cstdlib>
#include <unordered_set>

namespace pennon_render_gpu::fetch_check {

namespace {

// Compares in the image's own byte order, allowing 2 either way per colour channel: a wanted 40
// accepts 38 to 42. Alpha must be nearly full.
bool fetch_check_near(const std::uint8_t* px, const std::uint8_t (&want)[3]) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(px[c]) - int(want[c])) > 2) return false;
    return px[3] >= 253;
}

}  // namespace

std::optional<Count> count_target(std::span<const std::uint8_t> block, std::uint32_t samples, bool bgra) {
    if (block.size() < kTargetBytes) pennon::panic("A fetch self-check image is smaller than its target");
    // These are the scene's green and clear colours as bytes (0.4 * 255 = 102) and must follow any
    // change there; BGRA stores blue first, so the outer two swap.
    const std::uint8_t green[3] = {static_cast<std::uint8_t>(bgra ? 90 : 40), 150,
                                   static_cast<std::uint8_t>(bgra ? 40 : 90)};
    const std::uint8_t clear[3] = {static_cast<std::uint8_t>(bgra ? 0 : 102), 0,
                                   static_cast<std::uint8_t>(bgra ? 102 : 0)};
    Count count;
    count.samples = samples;
    bool written = false;
    std::unordered_set<std::uint32_t> blocks;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* px = block.data() + (y * kWidth + x) * 4;
            // The clear colour and the green both have full alpha, so an image whose alpha is zero
            // throughout counts as unwritten.
            written |= px[3] != 0;
            if (fetch_check_near(px, green)) continue;
            if (fetch_check_near(px, clear)) ++count.kept_clear;
            else ++count.wrong;
            // All 8 pixels of a block share one number, and the set keeps it once: pixel (9, 5)
            // falls in 2 * 64 + 2 = 130.
            blocks.insert((y / 2) * (kWidth / 4) + x / 4);
        }
    if (!written) return std::nullopt;
    count.blocks = static_cast<std::uint32_t>(blocks.size());
    return count;
}

// Relies on submit having copied target i to offset i * kTargetBytes. One unwritten image discards
// the counts of all targets.
std::optional<std::vector<Count>> CheckObjects::take(std::span<const std::uint8_t> mapped) const {
    std::vector<Count> counts;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Checked before subspan, which does no bounds check itself; two targets need 2 * 98304 =
        // 196608 bytes.
        if ((i + 1) * kTargetBytes > mapped.size()) pennon::panic("A fetch self-check target lies past its readback");
        auto count = count_target(mapped.subspan(i * kTargetBytes, kTargetBytes), targets[i].samples, bgra);
        if (!count) return std::nullopt;
        counts.push_back(*count);
    }
    return counts;
}

}  // namespace pennon_render_gpu::fetch_check
