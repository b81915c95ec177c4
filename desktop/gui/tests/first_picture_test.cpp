// The present mode the environment asks for, the surface format preference
// and the first-error slot of a try.
#include "desktop/gui/graphics/first_picture.hpp"
#include "desktop/gui/graphics/try_graphics.hpp"
#include "render/webgpu/tests/gpu_fixture.hpp"
#include "testlib/logs/log_lines.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::first_picture_test {
namespace {

using namespace pennon_webgpu;

// Runs present_mode() with a made-up environment and a given list of supported modes, checking
// both the mode returned and the line logged.
TEST(PresentMode, FromTheEnvironment) {
    struct Case {
        std::optional<std::string> value;
        std::vector<PresentMode> supported;
        PresentMode mode;
        const char* line;  // the line logged, or empty
    };
    const std::vector<PresentMode> all = {PresentMode::Fifo, PresentMode::Mailbox, PresentMode::Immediate};
    const std::vector<PresentMode> fifo = {PresentMode::Fifo};
    // Names match in whatever letter case but aren't trimmed, so " mailbox" is unknown. A known
    // mode that isn't supported falls back to Fifo with a log line; an unknown or empty value
    // falls back silently. Asking for Fifo is logged even though it is the default.
    const Case cases[] = {
        {std::nullopt, all, PresentMode::Fifo, ""},
        {"MAILBOX", all, PresentMode::Mailbox, "Presenting with Mailbox, as PENNON_PRESENT_MODE says"},
        {"Immediate", all, PresentMode::Immediate, "Presenting with Immediate, as PENNON_PRESENT_MODE says"},
        {"immediate", fifo, PresentMode::Fifo, "PENNON_PRESENT_MODE: Immediate isn't supported here"},
        {"fifo", fifo, PresentMode::Fifo, "Presenting with Fifo, as PENNON_PRESENT_MODE says"},
        {"vsync", all, PresentMode::Fifo, ""},
        {"", all, PresentMode::Fifo, ""},
        {" mailbox", all, PresentMode::Fifo, ""},
    };
    for (const auto& c : cases) {
        // A new LogLines for each case, so that one case's line isn't counted in the next.
        pennon::testing::LogLines logs("pennon_gui::graphics");
        // Answers to this one name alone, so reading a different variable would look unset and
        // fail the cases that expect another mode.
        auto env = [&](std::string_view name) -> std::optional<std::string> {
            return name == "PENNON_PRESENT_MODE" ? c.value : std::nullopt;
        };
        EXPECT_EQ(present_mode(c.supported, env), c.mode) << c.value.value_or("(unset)");
        const auto lines = logs.lines();
        // Tests the first character: an empty string stands for no line expected.
        if (*c.line) {
            ASSERT_EQ(lines.size(), 1u) << c.value.value_or("(unset)");
            EXPECT_EQ(lines[0], c.line);
        } else {
            EXPECT_TRUE(lines.empty()) << c.value.value_or("(unset)");
        }
    }
}

TEST(SurfaceFormat, Preference) {
    using F = TextureFormat;
    constexpr std::uint32_t srgb = 1;
    struct Case {
        SurfaceCapabilities caps;
        std::optional<F> chosen;
    };
    // The order of the list doesn't decide: Rgba8Unorm wins over a Bgra8Unorm listed before it,
    // and either plain 8-bit format over sRGB and float ones. With neither there, Bgra8UnormSrgb
    // is taken before Rgba16Float, which is used when it stands alone. An empty list gives no
    // format.
    const Case cases[] = {
        {{{F::Bgra8UnormSrgb, F::Bgra8Unorm, F::Rgba16Float}, {}, {}, {}, 0}, F::Bgra8Unorm},
        {{{F::Bgra8Unorm, F::Rgba8Unorm}, {}, {}, {}, 0}, F::Rgba8Unorm},
        {{{F::Rgba16Float}, {{F::Rgba16Float, srgb}}, {}, {}, 0}, F::Rgba16Float},
        {{{F::Rgba16Float, F::Bgra8UnormSrgb}, {{F::Rgba16Float, srgb}, {F::Bgra8UnormSrgb, srgb}}, {}, {}, 0},
         F::Bgra8UnormSrgb},
        {{{}, {}, {}, {}, 0}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(preferred_surface_format(c.caps), c.chosen);
}

TEST(ErrorSlot, KeepsTheFirstError) {
    ErrorSlot slot;
    // An out-of-memory error is recorded as the bare "Out of Memory", without its message. The
    // validation error after it is dropped because the slot is already filled.
    slot.record(try_error_text(GpuError{ErrorKind::OutOfMemory, "no memory for the texture"}));
    slot.record(try_error_text(GpuError{ErrorKind::Validation, "bad pass"}));
    EXPECT_EQ(slot.take(), "Out of Memory");
    slot.clear();
    EXPECT_EQ(slot.take(), std::nullopt);
}

TEST(TryHandlers, CatchTheDevicesErrorsOutsideScopes) {
    auto gpu = pennon_webgpu::testing::open_gpu();
    if (!gpu.device) GTEST_SKIP() << "no software Vulkan driver";
    auto slot = std::make_shared<ErrorSlot>();
    install_try_handlers(gpu.device, slot);
    // A buffer that may be mapped for reading and used as a vertex buffer is refused.
    gpu.device.create_buffer({"", 64, BufferMapRead | BufferVertex});
    const auto first = slot->take();
    // Checks that some text was recorded without fixing its wording.
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->empty());
    gpu.device.lose_for_test("the test let it go");
    // This also shows that take() leaves the slot filled; had it emptied it, the loss of the
    // device would be read here. Emptying is left to clear().
    EXPECT_EQ(slot->take(), first);  // the first error stays
    slot->clear();
    // The first device is already lost, so a second one is needed to see a loss recorded into an
    // empty slot.
    auto other = pennon_webgpu::testing::open_gpu();
    install_try_handlers(other.device, slot);
    other.device.lose_for_test("the test let it go");
    EXPECT_EQ(slot->take(), "the device was lost: the test let it go");
}

}  // namespace
}  // namespace pennon_gui::first_picture_test
