// Glyphs drawn as fitted rasters: when the path takes a glyph (upright, at
// most 96 px per em, outside masks, switched on), the key and the snapped
// origin it is drawn at, and the library's end-of-frame trimming of a full atlas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "base/switches.hpp"
#include "core/font/atlas.hpp"
#include "core/font/fitted.hpp"
#include "core/library/library.hpp"
#include "core/render_display/glyph_draw.hpp"
#include "core/render_display/render_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/render_display/render_text.hpp"
#include "core/render_display/tests/command_listing.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "core/timeline/tests/harness.hpp"
#include "render/bitmap_atlas.hpp"
#include "swfbuild/font_tags.hpp"
#include "swfbuild/text_tags.hpp"

namespace fitted_draw_test {

namespace {

namespace pr = pennon_render;
namespace rd = pennon_render_display;
using rd::GlyphFit;
using render_display_testing::Recorder;

struct Drawn {
    bool taken = false;
    std::vector<const pr::cmd::RenderBitmap*> bitmaps;
    pennon_font::FittedKey key;
    bool has_key = false;
};

struct Bench {
    pennon_text::testing::EmbeddedFont font = pennon_text::testing::embed_dejavu();
    pennon_font::FontAtlas atlas;
    Recorder renderer;
    rd::RenderContext ctx{renderer};
    Bench() {
        ctx.font_atlas = &atlas;
        ctx.render_number = 7;
    }
    const pennon_font::Glyph& glyph(char32_t c) { return *font.font.get_glyph_for_char(c); }
    // The glyph 'o' at `px` pixels per em under `m` (its a and d taken as the em scale).
    Drawn draw(pr::Matrix m, GlyphFit fit, swf::ColorTransform color = {}) {
        const auto& g = glyph(U'o');
        ctx.commands = {};
        ctx.transform_stack.push(pr::Transform{m, color, {}, 0.0});
        Drawn d;
        d.taken = rd::draw_fitted_glyph(g, font.font.scale(), fit, ctx);
        ctx.transform_stack.pop();
        for (const auto& c : ctx.commands.commands())
            if (const auto* b = std::get_if<pr::cmd::RenderBitmap>(&c)) d.bitmaps.push_back(b);
        if (const auto* s = g.fitted.sizes(); s && !s->entries.empty()) {
            d.key = s->entries.back().key;
            d.has_key = true;
        }
        return d;
    }
    pr::Matrix em(double px, std::int32_t tx = 0, std::int32_t ty = 0) const {
        pr::Matrix m;
        m.a = m.d = static_cast<float>(px * 20 / font.font.scale());
        m.tx = swf::Twips{tx};
        m.ty = swf::Twips{ty};
        return m;
    }
};

TEST(FittedDrawing, TakenOnlyUprightSmallAndOutsideMasks) {
    const GlyphFit advanced{GlyphFit::Mode::Advanced, 0};
    {
        Bench b;
        const Drawn d = b.draw(b.em(96), advanced);
        EXPECT_TRUE(d.taken);
        ASSERT_EQ(d.bitmaps.size(), 1u);
        EXPECT_FALSE(d.bitmaps[0]->smoothing);
        EXPECT_EQ(d.bitmaps[0]->pixel_snapping, pr::PixelSnapping::Never);
        EXPECT_TRUE(b.atlas.text_drawn);
    }
    struct Case {
        const char* what;
        pr::Matrix m;
    };
    Bench b;
    pr::Matrix rotated = b.em(12);
    rotated.b = 0.001f;
    pr::Matrix mirrored = b.em(12);
    mirrored.a = -mirrored.a;
    for (const Case& c : {Case{"96.1 px", b.em(96.1)}, Case{"rotated", rotated}, Case{"mirrored", mirrored}}) {
        SCOPED_TRACE(c.what);
        const Drawn d = b.draw(c.m, advanced);
        EXPECT_FALSE(d.taken);
        EXPECT_TRUE(d.bitmaps.empty());
    }
    EXPECT_FALSE(b.draw(b.em(12), GlyphFit{}).taken);
    // Inside a mask the shapes are drawn.
    b.ctx.commands = {};
    b.ctx.commands.push_mask();
    b.ctx.transform_stack.push(pr::Transform{b.em(12), {}, {}, 0.0});
    EXPECT_FALSE(rd::draw_fitted_glyph(b.glyph(U'o'), b.font.font.scale(), advanced, b.ctx));
    b.ctx.transform_stack.pop();
    // Switched off, nothing is rasterised.
    pennon_font::fitted_testing::override_enabled(false);
    EXPECT_FALSE(b.draw(b.em(12), advanced).taken);
    pennon_font::fitted_testing::override_enabled(std::nullopt);
    EXPECT_TRUE(b.atlas.pages.empty());
    EXPECT_TRUE(b.draw(b.em(12), advanced).taken);
}

TEST(FittedDrawing, OriginsSnapByMode) {
    struct Case {
        GlyphFit fit;
        std::int32_t tx, ty;
        std::uint8_t phase, grid_fit;
        std::int32_t x_px, y_px;
    };
    const GlyphFit adv{GlyphFit::Mode::Advanced, 1};
    const Case cases[] = {
        {adv, 0, 0, 2, 1, 0, 0},
        {adv, 5, 0, 3, 1, 0, 0},
        {adv, 10, 0, 0, 1, 1, 0},
        {adv, -10, 9, 0, 1, 0, 0},    // q = round((-0.5 + 0.5) * 4) = 0
        {adv, 203, 31, 3, 1, 10, 2},  // 10.15 px: q = round(42.6) = 43; y round(1.55)
        {GlyphFit{GlyphFit::Mode::SmallText, 4}, 7, 7, 0, 255, 0, 0},
        {GlyphFit{GlyphFit::Mode::SmallText, 4}, 8, 8, 0, 255, 1, 1},
        {GlyphFit{GlyphFit::Mode::SmallText, 1}, 47, 0, 0, 252, 2, 0},
        {GlyphFit{GlyphFit::Mode::SmallText, 2}, -13, 0, 0, 253, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tx) + "," + std::to_string(c.ty));
        Bench b;
        const Drawn d = b.draw(b.em(12, c.tx, c.ty), c.fit);
        ASSERT_TRUE(d.taken);
        ASSERT_TRUE(d.has_key);
        EXPECT_EQ(d.key.phase, c.phase);
        EXPECT_EQ(d.key.grid_fit, c.grid_fit);
        ASSERT_EQ(d.bitmaps.size(), 1u);
        const auto& g = b.glyph(U'o').fitted.sizes()->entries.back().glyph.glyph;
        EXPECT_EQ(d.bitmaps[0]->transform.matrix.tx.get(), c.x_px * 20 + g->tx);
        EXPECT_EQ(d.bitmaps[0]->transform.matrix.ty.get(), c.y_px * 20 + g->ty);
        EXPECT_EQ(d.bitmaps[0]->region, g->atlas_region);
    }
}

TEST(FittedDrawing, LightnessComesFromWhiteUnderTheColourTransform) {
    const GlyphFit adv{GlyphFit::Mode::Advanced, 0};
    auto light = [&](swf::ColorTransform c) {
        Bench b;
        const Drawn d = b.draw(b.em(12), adv, c);
        EXPECT_TRUE(d.has_key);
        // The raster is tinted by the colour transform when drawn.
        EXPECT_EQ(d.bitmaps.at(0)->transform.color_transform, c);
        return d.key.light;
    };
    swf::ColorTransform black;
    black.r_multiply = black.g_multiply = black.b_multiply = swf::Fixed8::zero();
    EXPECT_FALSE(light(black));
    EXPECT_TRUE(light({}));
    swf::ColorTransform invisible_white;
    invisible_white.a_multiply = swf::Fixed8::zero();
    EXPECT_TRUE(light(invisible_white));
    swf::ColorTransform green = black;
    green.g_multiply = swf::Fixed8::one();
    EXPECT_TRUE(light(green));  // 0.7152
    swf::ColorTransform added = black;
    added.r_add = added.b_add = 255;
    EXPECT_FALSE(light(added));  // 0.2126 + 0.0722
}

// Small embedded text in a field is drawn from the atlas, one bitmap per inked
// glyph; a selected glyph keeps its white.
TEST(FittedDrawing, FieldTextFromTheAtlas) {
    pennon_text::testing::TestContext fonts;
    namespace F = swf::types;
    F::EditText tag;
    tag.bounds = {swf::Twips{0}, swf::Twips{6000}, swf::Twips{0}, swf::Twips{600}};
    tag.flags = F::EditTextFlag::HAS_FONT | F::EditTextFlag::HAS_TEXT | F::EditTextFlag::READ_ONLY |
                F::EditTextFlag::USE_OUTLINES;
    tag.height = swf::Twips{240};
    tag.initial_text = swf::SwfStr::from_str("ab c");
    pennon_text::EditTextMovie movie;
    movie.font = &fonts.embedded();
    auto e = pennon_text::EditTextData::from_swf_tag(fonts, tag, movie);
    e.set_render_settings(fonts, 1, 1, 0, 0);
    e.set_flags(e.flags() | pennon_text::EditTextFlag::ALWAYS_SHOW_SELECTION);
    e.set_selection(pennon_text::TextSelection{1, 2});
    Recorder renderer;
    pennon_font::FontAtlas atlas;
    rd::RenderContext ctx(renderer);
    ctx.font_atlas = &atlas;
    rd::render_edit_text_data(e, ctx);
    std::vector<const pr::cmd::RenderBitmap*> bitmaps;
    for (const auto& c : ctx.commands.commands())
        if (const auto* b = std::get_if<pr::cmd::RenderBitmap>(&c)) bitmaps.push_back(b);
    ASSERT_EQ(bitmaps.size(), 3u);  // the space has no ink
    EXPECT_FALSE(bitmaps[0]->transform.color_transform.is_identity());
    EXPECT_TRUE(bitmaps[1]->transform.color_transform.is_identity());
    EXPECT_FALSE(bitmaps[2]->transform.color_transform.is_identity());
    EXPECT_EQ(atlas.pages.size(), 1u);
    // Without the atlas every glyph is a shape.
    rd::RenderContext plain(renderer);
    rd::render_edit_text_data(e, plain);
    std::size_t shapes = 0;
    for (const auto& c : plain.commands.commands()) shapes += std::holds_alternative<pr::cmd::RenderShape>(c);
    EXPECT_EQ(shapes, 3u);
}

// After a frame whose atlas ran full, rasters not drawn in that frame go and
// their emptied pages with them; a frame that drew no text trims nothing.
TEST(FittedDrawing, AFullAtlasIsTrimmedAtTheFramesEnd) {
    const auto file = pennon_text::testing::read_file(pennon_text::testing::DEJAVU_SANS_PATH);
    swfbuild::FontTagSpec spec;
    spec.name = "DejaVu Sans";
    spec.chars = {U'H', U'a', U'm', U'b', U'u', U'r', U'g'};
    auto font = swfbuild::define_font_from_file(1, *file, 0, spec);
    swfbuild::TextRecordSpec rec;
    rec.font_id = 1;
    rec.height = 72 * 20;
    rec.color = swfbuild::Rgba{0, 0, 0, 255};
    rec.x_offset = 100;
    rec.y_offset = 1600;
    for (std::uint32_t i = 0; i < font.glyphs.size(); ++i) rec.glyphs.push_back({i, 900});
    swfbuild::MovieBuilder mb(8);
    mb.stage(800, 200);
    mb.raw(75, font.body, true);
    mb.raw(33, swfbuild::define_text(2, 2, {0, 16000, 0, 4000}, swfbuild::Matrix{}, {rec}), true);
    mb.raw(74, swfbuild::csm_text_settings(2, true, 0, 0.0f, 0.0f));
    swfbuild::Place p;
    p.depth = 1;
    p.id = 2;
    p.matrix = swfbuild::Matrix{};
    mb.place(p).show_frame();
    pennon_timeline::testing::TimelinePlayer player(mb);
    player.tick();
    Recorder renderer;
    player.run([&](pennon_core::UpdateContext& ctx) {
        pennon_library::Library library(ctx);
        auto& atlas = library.font_atlas();
        // Pages of room for one 72 px glyph, two of them.
        atlas.page_width = atlas.page_height = 80;
        atlas.max_pages = 2;
        rd::FrameInput input;
        input.library = &library;
        input.render_number = 1;
        rd::render_frame(*pennon_display::stage_of(ctx), renderer, {255, 255, 255, 255}, input);
        std::size_t bitmaps = 0, shapes = 0;
        for (const auto& c : renderer.frame.commands()) {
            bitmaps += std::holds_alternative<pr::cmd::RenderBitmap>(c);
            shapes += std::holds_alternative<pr::cmd::RenderShape>(c);
        }
        EXPECT_GT(bitmaps, 0u);
        EXPECT_GT(shapes, 0u);  // drawn as shapes once the atlas was full
        EXPECT_EQ(bitmaps + shapes, font.glyphs.size());
        EXPECT_EQ(atlas.pages.size(), 2u);
        // The frame's end cleared the mark and kept what it drew.
        EXPECT_FALSE(atlas.full);
        EXPECT_EQ(atlas.pages.size(), 2u);
        // A later generation that drew no text: nothing trimmed, even when full.
        atlas.full = true;
        library.finish_text_atlas(2, renderer);
        EXPECT_TRUE(atlas.full);
        EXPECT_EQ(atlas.pages.size(), 2u);
        // Text drawn in generation 2 filled it: the rasters of generation 1 go, and their pages.
        atlas.text_drawn = true;
        library.finish_text_atlas(2, renderer);
        EXPECT_FALSE(atlas.full);
        EXPECT_TRUE(atlas.pages.empty());
    });
}

}  // namespace

namespace {

// Run by ctest a second time with PENNON_FITTED_TEXT=0 in the environment:
// then the switch read from it draws every glyph of a field as its shape.
TEST(FittedTextSwitch, ZeroInTheEnvironmentDrawsShapesOnly) {
    const char* value = pennon::read_switch("PENNON_FITTED_TEXT");
    const bool off = value && std::string_view(value) == "0";
    EXPECT_EQ(pennon_font::fitted_text_enabled(), !off);
    Bench b;
    const Drawn d = b.draw(b.em(12), GlyphFit{GlyphFit::Mode::Advanced, 1});
    EXPECT_EQ(d.taken, !off);
    EXPECT_EQ(d.bitmaps.size(), off ? 0u : 1u);
    EXPECT_EQ(b.atlas.pages.empty(), off);
}

}  // namespace

}  // namespace fitted_draw_test
