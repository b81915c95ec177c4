// Glyphs that arrive as ready rasters on the glyph atlas, and device text
// fields drawn at a new stage scale: a raster is drawn at its offset from the
// glyph origin, smoothed, and matches the glyph's outline drawn as a shape;
// a field whose line metrics depend on the device scale is laid out again
// when it is drawn at another scale, keeping its scroll position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/backend/ui.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/font/atlas.hpp"
#include "core/font/fitted.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/glyph_draw.hpp"
#include "core/render_display/render_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/render_display/render_text.hpp"
#include "core/render_display/tests/command_listing.hpp"
#include "core/render_display/tests/root_movie.hpp"
#include "core/text/edit_text.hpp"
#include "core/text/tests/layout_fonts.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "frontend-utils/system_fonts.hpp"
#include "render/bitmap_atlas.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/swf_builder.hpp"
#include "swfbuild/text_tags.hpp"

namespace atlas_glyph_test {

namespace {

namespace pr = pennon_render;
namespace rd = pennon_render_display;
using render_display_testing::Recorder;

// A w x h raster with one opaque white pixel at (x, y).
pr::Bitmap dot(std::uint32_t w, std::uint32_t h, std::uint32_t x, std::uint32_t y) {
    pr::Bitmap b;
    b.width = w;
    b.height = h;
    b.format = pr::BitmapFormat::Rgba;
    b.data.assign(std::size_t{w} * h * 4, 0);
    std::fill_n(b.data.begin() + (std::size_t{y} * w + x) * 4, 4, std::uint8_t{255});
    return b;
}

pennon_font::Glyph atlas_glyph(pennon_font::FontAtlasGlyph raster) {
    pennon_font::Glyph g;
    g.shape = std::move(raster);
    return g;
}

TEST(AtlasGlyph, DrawnAtItsOffsetSmoothedAndSnappedAuto) {
    pennon_font::FontAtlas atlas;
    // Offset (-1, -10) pixels: (tx, ty) = (-20, -200).
    auto raster = atlas.place(dot(3, 4, 0, 0), -1, -10);
    ASSERT_TRUE(raster);
    EXPECT_EQ((*raster)->tx, -20);
    EXPECT_EQ((*raster)->ty, -200);
    const pennon_font::Glyph glyph = atlas_glyph(*raster);
    ASSERT_EQ(glyph.atlas_glyph(), raster->get());
    EXPECT_EQ(glyph.swf_shape(), nullptr);
    EXPECT_EQ(glyph.path(), nullptr);

    Recorder renderer;
    rd::RenderContext ctx(renderer);
    pr::Transform at;
    at.matrix.tx = swf::Twips{400};
    at.matrix.ty = swf::Twips{600};
    at.color_transform.r_multiply = swf::Fixed8::from_bits(128);
    ctx.transform_stack.push(at);
    rd::draw_atlas_glyph(*glyph.atlas_glyph(), ctx);
    ctx.transform_stack.pop();

    ASSERT_EQ(ctx.commands.commands().size(), 1u);
    const auto* b = std::get_if<pr::cmd::RenderBitmap>(&ctx.commands.commands()[0]);
    ASSERT_NE(b, nullptr);
    // One pixel left of and ten above the origin, under the glyph's colour.
    EXPECT_EQ(b->transform.matrix.tx.get(), 380);
    EXPECT_EQ(b->transform.matrix.ty.get(), 400);
    EXPECT_EQ(b->transform.matrix.a, 1.0f);
    EXPECT_EQ(b->transform.color_transform.r_multiply.get(), 128);
    EXPECT_TRUE(b->smoothing);
    EXPECT_EQ(b->pixel_snapping, pr::PixelSnapping::Auto);
    EXPECT_EQ(b->region, (*raster)->atlas_region);
    // The page was registered and its pixels uploaded before it was drawn.
    EXPECT_FALSE((*raster)->atlas->dirty());
    EXPECT_EQ(ctx.transform_stack.depth(), 1u);
}

// A renderer that keeps no text textures.
class NoTextures final : public pr::NullRenderer {
public:
    NoTextures() : NullRenderer({550, 400, 1.0}) {}
    std::expected<pr::BitmapHandle, pr::Error> register_text_bitmap(pr::Bitmap) override {
        return std::unexpected(pr::Error::of(pr::ErrorKind::Unimplemented, "no text textures"));
    }
};

TEST(AtlasGlyph, APageWithoutATextureDrawsNothing) {
    pennon_font::FontAtlas atlas;
    auto raster = atlas.place(dot(2, 2, 1, 1), 0, 0);
    ASSERT_TRUE(raster);
    NoTextures renderer;
    rd::RenderContext ctx(renderer);
    rd::draw_atlas_glyph(**raster, ctx);
    EXPECT_TRUE(ctx.commands.commands().empty());
    EXPECT_EQ(ctx.transform_stack.depth(), 1u);
}

// A field whose 'o' is a raster: drawn from the atlas with its offset under
// the glyph transform, measured from the line's top rather than the
// baseline, and the field masked, since a raster's ink is not known here.
TEST(AtlasGlyph, AFieldDrawsARasterGlyphFromTheLineTopUnderAMask) {
    pennon_text::testing::TestContext fonts;
    pennon_font::FontAtlas atlas;
    auto raster = atlas.place(dot(6, 6, 2, 2), 1, 3);
    ASSERT_TRUE(raster);
    // The glyph of a font renderer: the font object itself is not const.
    auto& glyphs = const_cast<std::vector<pennon_font::Glyph>&>(fonts.embedded().glyphs());
    const auto o = std::find_if(glyphs.begin(), glyphs.end(), [](const auto& g) { return g.character == U'o'; });
    ASSERT_NE(o, glyphs.end());

    auto field_of = [&](const char* text) {
        swf::types::EditText tag;
        tag.bounds = {swf::Twips{0}, swf::Twips{4000}, swf::Twips{0}, swf::Twips{1200}};
        tag.flags = swf::types::EditTextFlag::HAS_FONT | swf::types::EditTextFlag::HAS_TEXT |
                    swf::types::EditTextFlag::READ_ONLY | swf::types::EditTextFlag::USE_OUTLINES |
                    swf::types::EditTextFlag::HAS_TEXT_COLOR | swf::types::EditTextFlag::HAS_LAYOUT;
        // A left margin keeps the ink off the text area's edge.
        tag.layout = swf::types::TextLayout{swf::types::TextAlign::Left, swf::Twips{100}, swf::Twips{0}, swf::Twips{0},
                                            swf::Twips{0}};
        tag.height = swf::Twips{400};
        tag.color = swf::Color{0, 0, 0, 255};
        tag.initial_text = swf::SwfStr::from_str(text);
        pennon_text::EditTextMovie movie;
        movie.font = &fonts.embedded();
        return pennon_text::EditTextData::from_swf_tag(fonts, tag, movie);
    };
    Recorder renderer;
    auto draw = [&](pennon_text::EditTextData& field) {
        rd::RenderContext ctx(renderer);
        pr::Transform at;
        at.matrix.tx = swf::Twips{400};
        at.matrix.ty = swf::Twips{400};
        ctx.transform_stack.push(at);
        rd::render_edit_text_data(field, ctx);
        return std::move(ctx.commands);
    };
    // With its outline the text fits: no mask.
    auto outlined = field_of("xo");
    const auto before = draw(outlined);
    EXPECT_EQ(render_display_testing::listing(before).find("push"), std::string::npos);

    const auto outline = o->shape;
    o->shape = *raster;
    auto field = field_of("xo");
    const auto commands = draw(field);
    const std::string list = render_display_testing::listing(commands);
    EXPECT_EQ(list.rfind("push rect", 0), 0u) << list;
    EXPECT_NE(list.find("activate"), std::string::npos) << list;
    std::vector<const pr::cmd::RenderBitmap*> bitmaps;
    int shapes = 0;
    for (const auto& c : commands.commands()) {
        if (const auto* b = std::get_if<pr::cmd::RenderBitmap>(&c)) bitmaps.push_back(b);
        if (std::holds_alternative<pr::cmd::RenderShape>(c)) ++shapes;
    }
    EXPECT_EQ(shapes, 1);
    ASSERT_EQ(bitmaps.size(), 1u);
    const auto& box = field.layout().lines.at(0).boxes.at(0);
    const auto* text = box.text();
    ASSERT_NE(text, nullptr);
    const double k = 400.0 / fonts.embedded().scale();
    // The field at (400, 400), its layout 2 pixels in, the box, the pen after
    // 'x', then the raster's offset of (1, 3) pixels scaled by the glyph.
    const double x = 400 + 40 + box.bounds.x_min + text->pen.at(0) + k * 20;
    const double y = 400 + 40 + box.bounds.y_min + k * 60;
    EXPECT_NEAR(bitmaps[0]->transform.matrix.tx.get(), x, 1.0);
    EXPECT_NEAR(bitmaps[0]->transform.matrix.ty.get(), y, 1.0);
    EXPECT_FLOAT_EQ(bitmaps[0]->transform.matrix.a, static_cast<float>(k));
    EXPECT_TRUE(bitmaps[0]->smoothing);
    EXPECT_EQ(bitmaps[0]->region, (*raster)->atlas_region);
    o->shape = outline;
}

constexpr int W = 160, H = 120;

std::vector<std::uint8_t> pixels(pr::RenderBackend& r) {
    auto& backend = static_cast<pennon_render_software::SoftwareRenderBackend&>(r);
    backend.wait();
    std::vector<std::uint8_t> out;
    std::lock_guard guard(backend.framebuffer()->lock);
    for (const std::uint32_t v : backend.framebuffer()->pixels) out.push_back(static_cast<std::uint8_t>(v >> 8));
    return out;
}

// An SWF glyph rasterised onto the atlas and drawn from it covers the same
// pixels as its outline drawn as a shape.
TEST(AtlasGlyph, RasterMatchesTheOutlineDrawnAsAShape) {
    auto font = pennon_text::testing::embed_dejavu();
    for (const char32_t c : {U'o', U'g', U'W', U'@'}) {
        SCOPED_TRACE(static_cast<int>(c));
        const pennon_font::Glyph& outline = *font.font.get_glyph_for_char(c);
        // 72 pixels per em, the origin on a pixel corner (phase 0).
        const float s = static_cast<float>(72.0 * 20 / font.font.scale());
        pr::Transform at;
        at.matrix.a = at.matrix.d = s;
        at.matrix.tx = swf::Twips{800};
        at.matrix.ty = swf::Twips{1800};

        auto shape_backend = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
        shape_backend->set_viewport_dimensions({W, H, 1.0});
        {
            rd::RenderContext ctx(*shape_backend);
            ctx.transform_stack.push(at);
            auto handle = rd::static_glyph_handle(outline, ctx);
            ASSERT_TRUE(handle);
            ctx.commands.render_shape(std::move(handle), ctx.transform_stack.transform());
            shape_backend->submit_frame({0, 0, 0, 255}, std::move(ctx.commands), {});
        }

        // The raster at the glyph's device scale; its offset is from the
        // origin's pixel, so it is drawn from there, unscaled.
        pennon_font::FontAtlas atlas;
        auto made = outline.swf_shape()->shape_and_hull(outline.bounds);
        ASSERT_TRUE(made.shape);
        pennon_font::FittedKey key;
        key.scale_x = key.scale_y = static_cast<std::uint32_t>(std::lround(double(s) * 1048576.0));
        const auto r = pennon_font::fitted::rasterize(pennon_font::fitted::glyph_outline(*made.shape), key, atlas,
                                                      font.font.scale());
        ASSERT_EQ(r.kind, pennon_font::fitted::Raster::Kind::Glyph);
        const pennon_font::Glyph glyph = atlas_glyph(r.glyph);
        auto atlas_backend = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
        atlas_backend->set_viewport_dimensions({W, H, 1.0});
        {
            rd::RenderContext ctx(*atlas_backend);
            pr::Transform origin;
            origin.matrix.tx = swf::Twips{800};
            origin.matrix.ty = swf::Twips{1800};
            ctx.transform_stack.push(origin);
            rd::draw_atlas_glyph(*glyph.atlas_glyph(), ctx);
            atlas_backend->submit_frame({0, 0, 0, 255}, std::move(ctx.commands), {});
        }

        const auto a = pixels(*shape_backend), b = pixels(*atlas_backend);
        long ink_a = 0, ink_b = 0, diff = 0;
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ink_a += a[i];
            ink_b += b[i];
            const int d = std::abs(int(a[i]) - int(b[i]));
            diff += d;
            worst = std::max(worst, d);
        }
        ASSERT_GT(ink_a, 255L * 100);
        // The same ink within 5%, and pixel by pixel within a soft edge (a
        // raster half a pixel off differs by a fifth of the ink).
        EXPECT_LT(std::abs(ink_a - ink_b), ink_a * 5 / 100);
        EXPECT_LT(diff, ink_a / 16);
        EXPECT_LE(worst, 128);
    }
}

// Device fonts named as stock Windows fonts take Windows line metrics, which
// depend on the device scale; the stage scale is settable.
class ScaledFonts final : public pennon_text::testing::TestContext {
public:
    std::pair<float, float> stage_scale() override { return scale; }
    std::pair<float, float> scale{1.0f, 1.0f};
};

pennon_text::EditTextData arial_field(ScaledFonts& fonts) {
    std::string html;
    for (int i = 1; i <= 12; ++i)
        html += "<p><font face=\"Arial\" size=\"13\">line " + std::to_string(i) + "</font></p>";
    swf::types::EditText tag;
    tag.bounds = {swf::Twips{0}, swf::Twips{3000}, swf::Twips{0}, swf::Twips{1400}};
    tag.flags = swf::types::EditTextFlag::HAS_TEXT | swf::types::EditTextFlag::READ_ONLY |
                swf::types::EditTextFlag::MULTILINE | swf::types::EditTextFlag::HTML |
                swf::types::EditTextFlag::HAS_TEXT_COLOR;
    tag.color = swf::Color{0, 0, 0, 255};
    tag.initial_text = swf::SwfStr::from_str(html);
    return pennon_text::EditTextData::from_swf_tag(fonts, tag, pennon_text::EditTextMovie{});
}

std::vector<std::int32_t> line_tops(const pennon_text::EditTextData& e) {
    std::vector<std::int32_t> out;
    for (const auto& l : e.layout().lines) out.push_back(l.bounds.y_min);
    return out;
}

TEST(DeviceScaleWhileDrawing, AFieldDrawnAtANewScaleIsLaidOutAgainThere) {
    ScaledFonts fonts;
    auto field = arial_field(fonts);
    ASSERT_TRUE(field.layout_scale_dependent());
    ASSERT_GE(field.layout().lines.size(), 12u);
    ASSERT_TRUE(field.set_scroll(4));
    const auto at_one = line_tops(field);

    Recorder renderer;
    auto draw = [&] {
        rd::RenderContext ctx(renderer);
        ctx.fonts = &fonts;
        rd::render_edit_text_data(field, ctx);
        return ctx.commands.commands().size();
    };
    // The same scale: the layout stays.
    const auto generation = field.layout_generation;
    EXPECT_GT(draw(), 0u);
    EXPECT_EQ(field.layout_generation, generation);

    for (const float scale : {1.7f, 3.0f}) {
        SCOPED_TRACE(scale);
        fonts.scale = {scale, scale};
        ScaledFonts fresh_fonts;
        fresh_fonts.scale = fonts.scale;
        const auto fresh = arial_field(fresh_fonts);
        const auto before = field.layout_generation;
        EXPECT_GT(draw(), 0u);
        // Laid out once, with the new scale's metrics, as a field made there.
        EXPECT_EQ(field.layout_generation, before + 1);
        ASSERT_TRUE(field.layout_key());
        EXPECT_EQ(field.layout_key()->params.device_scale_y, scale);
        EXPECT_EQ(field.layout_key()->params.device_scale_length, scale);
        EXPECT_EQ(line_tops(field), line_tops(fresh));
        EXPECT_EQ(field.layout().text_height, fresh.layout().text_height);
        // The scroll position survives the new layout.
        EXPECT_EQ(field.scroll(), 4u);
        draw();
        EXPECT_EQ(field.layout_generation, before + 1);
    }
    // Line heights differ between scales (else the test shows nothing).
    fonts.scale = {1.0f, 1.0f};
    draw();
    EXPECT_EQ(line_tops(field), at_one);
    ScaledFonts three;
    three.scale = {3.0f, 3.0f};
    EXPECT_NE(line_tops(arial_field(three)), at_one);
}

TEST(DeviceScaleWhileDrawing, WithoutFontsTheFieldKeepsItsLayout) {
    ScaledFonts fonts;
    auto field = arial_field(fonts);
    const auto generation = field.layout_generation;
    Recorder renderer;
    rd::RenderContext ctx(renderer);
    fonts.scale = {2.0f, 2.0f};
    rd::render_edit_text_data(field, ctx);
    EXPECT_EQ(field.layout_generation, generation);
    EXPECT_EQ(field.layout_key()->params.device_scale_y, 1.0f);
}

// The system's fonts as a host hands them out.
class SystemFontsUi final : public pennon_core::NullUiBackend {
public:
    SystemFontsUi() : fonts_(pennon_frontend::SystemFonts::list_fontconfig_faces()) {}
    void load_device_font(const pennon_core::FontQuery& q, const pennon_core::RegisterFont& reg) override {
        fonts_.load_device_font(q, reg);
    }
    std::vector<pennon_core::FontQuery> sort_device_fonts(const pennon_core::FontQuery& q,
                                                          const pennon_core::RegisterFont& reg) override {
        return fonts_.sort_device_fonts(q, reg);
    }
    void load_sorted_device_font(const pennon_core::FontQuery& q, const pennon_core::RegisterFont& reg) override {
        fonts_.load_sorted_device_font(q, reg);
    }
    bool device_font_query_spare() override { return true; }

private:
    pennon_frontend::SystemFonts fonts_;
};

// The whole player: a movie's device-font field drawn after the window grew.
struct StagePlayer {
    explicit StagePlayer(const swfbuild::MovieBuilder& mb) {
        pennon_core::PlayerBuilder builder;
        pennon_timeline::install_timelines(builder);
        builder.with_renderer(std::make_unique<Recorder>());
        builder.with_ui(std::make_unique<SystemFontsUi>());
        shared = builder.build();
        player = shared->player.get();
        root = root_movie_support::start_root_movie(*player, mb, "file:///t.swf");
    }
    template <class F>
    void run(F&& fn) {
        player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) { fn(ctx); });
    }
    pennon_display::DisplayObject child(std::size_t i) {
        return pennon_display::container_of(root)->render_list_ref().at(i);
    }
    pennon_text::EditTextData& field(std::size_t i = 0) {
        return *child(i).as<pennon_display::LeafRecord>()->edit_text;
    }

    std::shared_ptr<pennon_core::SharedPlayer> shared;
    pennon_core::Player* player = nullptr;
    pennon_display::DisplayObject root;
};

TEST(DeviceScaleWhileDrawing, ThePlayerLaysAFieldOutAgainWhenTheViewScaleChanges) {
    swfbuild::MovieBuilder mb(8);
    mb.stage(200, 200);
    swfbuild::EditTextSpec f;
    f.id = 1;
    f.bounds = {0, 3000, 0, 1400};
    f.flags = 0x0008 | 0x0020 | 0x0200;  // read-only, multiline, HTML
    f.color = swfbuild::Rgba{0, 0, 0, 255};
    std::string html;
    for (int i = 1; i <= 12; ++i)
        html += "<p><font face=\"Arial\" size=\"13\">line " + std::to_string(i) + "</font></p>";
    f.initial_text = html;
    mb.raw(37, swfbuild::define_edit_text(f), true);
    // A second one sized to its text.
    f.id = 2;
    f.flags |= 0x4000;
    f.initial_text =
        "<p><font face=\"Arial\" size=\"13\">one</font></p><p><font face=\"Arial\" size=\"13\">two</font></p>";
    mb.raw(37, swfbuild::define_edit_text(f), true);
    for (std::uint16_t id : {1, 2}) {
        swfbuild::Place p;
        p.depth = id;
        p.id = id;
        mb.place(p);
    }
    mb.show_frame();
    StagePlayer player(mb);
    auto& sized = player.field(1);
    auto object_bounds = [&] { return player.child(1).as<pennon_display::LeafRecord>()->bounds; };
    auto field_bounds = [&] {
        const auto& b = sized.bounds();
        return pennon_display::Rect{swf::Twips{b.x_min}, swf::Twips{b.x_max}, swf::Twips{b.y_min}, swf::Twips{b.y_max}};
    };

    auto& field = player.field();
    ASSERT_TRUE(field.layout_scale_dependent());
    player.player->render_at(0);
    ASSERT_TRUE(field.layout_key());
    EXPECT_EQ(field.layout_key()->params.device_scale_y, 1.0f);
    const auto generation = field.layout_generation;
    ASSERT_TRUE(field.set_scroll(3));
    const auto height_at_one = object_bounds().y_max.get() - object_bounds().y_min.get();

    struct Case {
        pennon_render::ViewportSize viewport;
        float scale;
        bool relaid;
    };
    // Twice the size: twice the scale; the same at a scale factor of 2 is the
    // first scale again, in device pixels.
    const Case cases[] = {{{400, 400, 1.0}, 2.0f, true}, {{400, 400, 2.0}, 1.0f, true}, {{400, 400, 2.0}, 1.0f, false}};
    auto seen = generation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewport.scale_factor);
        player.player->set_viewport_dimensions(c.viewport);
        player.player->render_at(0);
        EXPECT_EQ(field.layout_generation, seen + (c.relaid ? 1 : 0));
        seen = field.layout_generation;
        EXPECT_EQ(field.layout_key()->params.device_scale_y, c.scale);
        EXPECT_EQ(field.scroll(), 3u);
        // The sized field's new bounds are the object's.
        EXPECT_EQ(sized.layout_key()->params.device_scale_y, c.scale);
        EXPECT_EQ(object_bounds(), field_bounds());
        if (c.scale == 2.0f) {
            EXPECT_NE(object_bounds().y_max.get() - object_bounds().y_min.get(), height_at_one);
        }
    }
}

}  // namespace

}  // namespace atlas_glyph_test
