// Text fields drawn on the GPU (Mesa's lavapipe) and on the CPU renderer from
// the same drawing code: fitted rasters from each renderer's own atlas page,
// and glyph shapes, within the GPU draw tests' tolerances (bitmaps: mean 0.1,
// largest 2; glyph shapes: total ink within 2 %, largest 160).
#include <gtest/gtest.h>

#include <cstdio>

#include "core/font/atlas.hpp"
#include "core/render_display/render_context.hpp"
#include "core/render_display/render_text.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/software/backend/software_backend.hpp"

namespace gpu_text_test {

namespace {

namespace pr = pennon_render;
namespace rd = pennon_render_display;
using Gpu = pennon_render_gpu::GpuRenderBackend<pennon_render_gpu::PictureTarget>;

// Target size in pixels. The field's bounds are the same size in twips (20 to the pixel), so the
// offset it is drawn at pushes its right and bottom edges past the target.
constexpr std::uint32_t W = 320, H = 80;

// A field of its own fonts, so that each renderer's glyph rasters and shapes stay its own.
struct Field {
    pennon_text::testing::TestContext fonts;
    // Optional because the text can only be built in the constructor body, once the fonts exist.
    // Declared after `fonts`, it is destroyed first, while the embedded font it was laid out with
    // is still alive.
    std::optional<pennon_text::EditTextData> e;
    pennon_font::FontAtlas atlas;
    explicit Field(bool advanced) {
        namespace F = swf::types;
        F::EditText tag;
        tag.bounds = {swf::Twips{0}, swf::Twips{W * 20}, swf::Twips{0}, swf::Twips{H * 20}};
        tag.flags = F::EditTextFlag::HAS_FONT | F::EditTextFlag::HAS_TEXT | F::EditTextFlag::READ_ONLY |
                    F::EditTextFlag::USE_OUTLINES | F::EditTextFlag::MULTILINE | F::EditTextFlag::WORD_WRAP;
        // 260 twips is 13 px, 440 twips is 22 px.
        tag.height = swf::Twips{advanced ? 260 : 440};
        tag.initial_text = swf::SwfStr::from_str("Hamburgefonstiv quick brown fox, 0123456789 & WAy@Q");
        pennon_text::EditTextMovie movie;
        movie.font = &fonts.embedded();
        e.emplace(pennon_text::EditTextData::from_swf_tag(fonts, tag, movie));
        // Only these settings lead to fitted rasters. Without them the glyphs are drawn as shapes
        // even though the context has an atlas, and the test checks this by expecting no atlas
        // pages.
        if (advanced) e->set_render_settings(fonts, 1, 1, 0, 0);
    }
    pr::CommandList commands(pr::RenderBackend& backend) {
        rd::RenderContext ctx(backend);
        ctx.font_atlas = &atlas;
        ctx.render_number = 1;
        pr::Transform at;
        at.matrix.tx = swf::Twips{60};
        at.matrix.ty = swf::Twips{40};
        pr::Matrix all;
        // The opaque white rectangle is scaled to the whole target and recorded before the text,
        // so background pixels add nothing when ink is counted as 255 minus the channel value.
        all.a = W;
        all.d = H;
        ctx.commands.draw_rect({255, 255, 255, 255}, all);
        ctx.transform_stack.push(at);
        rd::render_edit_text_data(*e, ctx);
        // Recording the text is what fills the atlas, so the sync comes after it, and before the
        // caller submits the list. The list must then be drawn by this same backend.
        atlas.sync(backend);
        return std::move(ctx.commands);
    }
};

// Returns W * H * 4 tightly packed bytes, or an empty vector if the texture or the rendering
// fails; the caller's size checks catch that.
std::vector<std::uint8_t> draw(pr::RenderBackend& backend, pr::CommandList commands) {
    auto target = backend.create_empty_texture(W, H);
    if (!target) return {};
    auto sync = backend.render_offscreen(*target, std::move(commands), pr::StageQuality::High, {0, 0, W, H});
    std::vector<std::uint8_t> out;
    if (!sync) return out;
    auto done =
        backend.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
            // `row` is the distance in bytes between row starts and may exceed the 1280 bytes of
            // pixels, so each row is copied without its padding. Both pictures can then be
            // compared index by index.
            for (std::uint32_t y = 0; y < H; ++y)
                out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + W * 4);
        });
    EXPECT_TRUE(done.has_value());
    return out;
}

TEST(GpuTextDrawing, FieldsMatchTheCpuRenderer) {
    auto d = pennon_render_gpu::testing::open_descriptors();
    ASSERT_TRUE(d);
    auto made = Gpu::create(d, pennon_render_gpu::PictureTarget(W, H, pennon_webgpu::TextureFormat::Rgba8Unorm),
                            pennon_render_gpu::testing::fake_env({}));
    ASSERT_TRUE(made);
    auto& gpu = **made;
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    struct Case {
        const char* name;
        bool advanced;
        double mean;  // per channel; for shapes, of the ink
        int largest;
    };
    for (const Case& c : {Case{"fitted rasters", true, 0.1, 2}, Case{"glyph shapes", false, 0.02, 160}}) {
        SCOPED_TRACE(c.name);
        Field on_gpu(c.advanced), on_cpu(c.advanced);
        const auto g = draw(gpu, on_gpu.commands(gpu));
        const auto s = draw(*cpu, on_cpu.commands(*cpu));
        // These stop the test before the loop below, which indexes both pictures by the size of
        // `g`.
        ASSERT_EQ(g.size(), std::size_t{W} * H * 4);
        ASSERT_EQ(s.size(), g.size());
        EXPECT_EQ(on_gpu.atlas.pages.size(), c.advanced ? 1u : 0u);
        std::uint64_t sum = 0, ink = 0, gpu_ink = 0;
        int largest = 0;
        for (std::size_t i = 0; i < g.size(); ++i) {
            const int diff = std::abs(int{g[i]} - int{s[i]});
            sum += diff;
            largest = std::max(largest, diff);
            ink += 255 - s[i];
            gpu_ink += 255 - g[i];
        }
        // Rasters are averaged over all 102400 bytes, so 0.1 allows a sum of 10240. Shapes compare
        // total ink: 1000000 against 1015000 gives 0.015, within 0.02. Opposite differences cancel
        // in that total, hence the separate limit on the largest.
        const double mean = c.advanced ? static_cast<double>(sum) / static_cast<double>(g.size())
                                       : std::abs(double(gpu_ink) - double(ink)) / double(ink);
        std::printf("%-16s mean %.4f largest %d\n", c.name, mean, largest);
        // Two blank pictures would agree perfectly. The threshold equals about 333 fully black
        // pixels over three colour channels.
        EXPECT_GT(ink, 1000u * 255);  // the text is there
        EXPECT_LE(mean, c.mean);
        EXPECT_LE(largest, c.largest);
    }
}

}  // namespace

}  // namespace gpu_text_test
