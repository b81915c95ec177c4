// The render entry's frame-skip signature and its time in milliseconds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/player/player_render.hpp"

namespace pennon_core::render_entry_test {
namespace {

// Each row copies `last`, applies one change and asks whether the frame may be skipped. The first
// row changes nothing and is the sole one allowed. The second shows that pending cache draws
// forbid a skip even when both signatures are equal.
TEST(RenderEntry, SignatureAllowsASkipOnlyWhenEverythingMatches) {
    const PictureSignature last{800, 600, 2.0, 7, {1, 2, 3, 255}, 2};
    struct Case {
        const char* what;
        void (*change)(PictureSignature&);
        bool cache_draws;
        bool allowed;
    };
    const Case cases[] = {
        {"same", [](PictureSignature&) {}, false, true},
        {"cache pictures", [](PictureSignature&) {}, true, false},
        {"width", [](PictureSignature& s) { s.width = 801; }, false, false},
        {"height", [](PictureSignature& s) { s.height = 1; }, false, false},
        {"scale factor", [](PictureSignature& s) { s.scale_factor = 1.0; }, false, false},
        {"NaN scale factor", [](PictureSignature& s) { s.scale_factor = std::nan(""); }, false, false},
        {"texture changes", [](PictureSignature& s) { s.texture_changes = 8; }, false, false},
        {"clear colour", [](PictureSignature& s) { s.clear.a = 0; }, false, false},
        {"quality", [](PictureSignature& s) { s.quality = 3; }, false, false},
    };
    for (const auto& c : cases) {
        // A new copy for each row keeps the changes apart. If they piled up, a field missing from
        // the comparison would be hidden by an earlier row's difference.
        PictureSignature now = last;
        c.change(now);
        EXPECT_EQ(signature_allows_skip(last, now, c.cache_draws), c.allowed) << c.what;
    }
    // An invalid last picture, or an uncounted renderer, never skips.
    PictureSignature invalid = last;
    // The same value is passed on both sides here and below, so a plain comparison would find them
    // equal. The refusal has to come from the value itself.
    invalid.quality = PictureSignature::kInvalid;
    EXPECT_FALSE(signature_allows_skip(invalid, invalid, false));
    PictureSignature uncounted = last;
    uncounted.texture_changes = 0;
    EXPECT_FALSE(signature_allows_skip(uncounted, uncounted, false));
}

// A script clock wins over the elapsed 2500 ms, which count only in the row without one. Fractions
// are cut and large values wrap at 2^32, so 4294967297.5 gives 1. Negative and NaN clocks give 0,
// and infinity gives the highest 32-bit value.
TEST(RenderEntry, TimeIsTheScriptClockOrTheTimeSinceStartIn32Bits) {
    const auto start = pennon_platform::Instant{} + std::chrono::seconds(100);
    struct Case {
        std::optional<double> clock;
        std::uint32_t ms;
    };
    const Case cases[] = {{4294967296.0, 0},   {4294967297.5, 1},
                          {-5.0, 0},           {std::nan(""), 0},
                          {1234.9, 1234},      {std::numeric_limits<double>::infinity(), 0xFFFFFFFFu},
                          {std::nullopt, 2500}};
    for (const auto& c : cases)
        EXPECT_EQ(render_time_ms(c.clock, start, start + std::chrono::milliseconds(2500)), c.ms)
            << (c.clock ? *c.clock : -1.0);
    // A current time before the start gives 0. Wrapping -1000 ms into 32 bits would give a huge
    // time instead.
    EXPECT_EQ(render_time_ms(std::nullopt, start, start - std::chrono::seconds(1)), 0u);
}

}  // namespace
}  // namespace pennon_core::render_entry_test
