// Stages made by the timelines from built movies, drawn into command lists and
// through the CPU renderer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>

#include "core/render_display/render_frame.hpp"
#include "core/timeline/tests/harness.hpp"
#include "render/software/backend/software_backend.hpp"

namespace render_display_test {

namespace {

using pennon_timeline::testing::TimelinePlayer;
namespace pr = pennon_render;
namespace rd = pennon_render_display;

// A filled square of `side` twips at the origin.
swfbuild::ShapeBuilder square(std::uint16_t id, std::int32_t side, swfbuild::Rgba color) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, side, 0, side});
    auto f = s.fill(swfbuild::Fill::solid(color));
    // line_to takes steps from the current point, not corners. The pen goes to (side, 0), (side,
    // side), (0, side) and back to the start; without the last step the outline would stay open.
    s.move_to(0, 0).fill1(f).line_to(side, 0).line_to(0, side).line_to(-side, 0).line_to(0, -side);
    return s;
}

swfbuild::Place at(std::uint16_t depth, std::uint16_t id, std::int32_t x, std::int32_t y) {
    swfbuild::Place p;
    p.depth = depth;
    p.id = id;
    p.matrix = swfbuild::Matrix::translate(x, y);
    return p;
}

// Shape handles that say which character they draw.
class IdShape final : public pr::ShapeHandleImpl {
public:
    explicit IdShape(std::uint16_t id) : id(id) {}
    // These constant answers give no reason to make a handle again, which the test that counts
    // registrations over two frames relies on.
    bool is_missing_bitmaps() const override { return false; }
    bool needs_remaking() const override { return false; }
    bool is_fixed() const override { return false; }
    std::uint16_t id;
};

// Registers shapes by id and keeps the submitted frame.
class RecordingRenderer final : public pr::NullRenderer {
public:
    // 400 pixels are 8000 twips, so the squares in these tests, placed at 2300 twips at most, lie
    // inside the view.
    RecordingRenderer() : NullRenderer({400, 400, 1.0}) {}
    // Makes a new handle on each call, even for an id seen before. Sharing therefore has to come
    // from the caller, and registered shows whether it did.
    pr::ShapeHandle register_shape(const pr::DistilledShape& shape, pr::BitmapSource&) override {
        ++registered;
        return std::make_shared<IdShape>(shape.id);
    }
    // Each submission replaces the frame before it, so references into an earlier command list end
    // here. The cache entries are dropped.
    void submit_frame(swf::Color clear, pr::CommandList commands, std::vector<pr::BitmapCacheEntry>) override {
        background = clear;
        frame = std::move(commands);
    }
    swf::Color background{};
    pr::CommandList frame;
    int registered = 0;
};

// Turns a command list into one line of text, so a test can compare kinds, order, nesting and
// positions at once. Blend groups are listed by recursion inside brackets; an empty list gives an
// empty string.
std::string listing(const pr::CommandList& list) {
    std::string out;
    for (const auto& c : list.commands()) {
        if (!out.empty()) out += ' ';
        if (const auto* s = std::get_if<pr::cmd::RenderShape>(&c)) {
            const auto& m = s->transform.matrix;
            // The cast is unchecked. It holds because these lists are drawn through
            // RecordingRenderer, whose handles are IdShape; listing a frame made with another
            // renderer's handles would be undefined behaviour.
            out += "shape" + std::to_string(static_cast<const IdShape&>(*s->shape).id) + "@(" +
                   std::to_string(m.tx.get()) + "," + std::to_string(m.ty.get()) + ")";
        } else if (const auto* b = std::get_if<pr::cmd::Blend>(&c)) {
            // Prints the renderer's own number for the mode, which is one below the number in the
            // place tag: a placement with 3 is listed as blend2.
            out += "blend" + std::to_string(static_cast<int>(b->mode.builtin)) + "[" + listing(*b->commands) + "]";
        } else if (const auto* r = std::get_if<pr::cmd::DrawRect>(&c)) {
            out += "rect" + std::to_string(r->color.a) + "@(" + std::to_string(r->matrix.tx.get()) + "," +
                   std::to_string(r->matrix.ty.get()) + ")x" + std::to_string(r->matrix.a);
        } else if (std::holds_alternative<pr::cmd::PushMask>(c)) {
            out += "push";
        } else if (std::holds_alternative<pr::cmd::ActivateMask>(c)) {
            out += "activate";
        } else if (std::holds_alternative<pr::cmd::DeactivateMask>(c)) {
            out += "deactivate";
        } else if (std::holds_alternative<pr::cmd::PopMask>(c)) {
            out += "pop";
        } else {
            // A command of another kind still leaves a word, so an unexpected one breaks the
            // comparison instead of passing unseen.
            out += "other";
        }
    }
    return out;
}

// Drawing happens inside run because the stage is reached through the update context. A movie that
// sets no background gets the default colour.
void draw(TimelinePlayer& player, pr::RenderBackend& renderer) {
    player.run([&](pennon_core::UpdateContext& ctx) {
        const auto& header = player.root().base().movie->header;
        rd::render_frame(*pennon_display::stage_of(ctx), renderer, header.background_color.value_or(swf::Color{}));
    });
}

// The walk goes depth first and adds up translations. Sprite 2 at x 200 puts its shape at 200 +
// 100 = 300; inside sprite 3 at (1000, 2000) the same sprite, moved down by 300, gives (1100,
// 2300), and the shape beside it gives (1007, 2000).
TEST(RenderDisplay, NestedSpritesBecomeShapesUnderTheirCombinedTransforms) {
    swfbuild::MovieBuilder mb(8);
    mb.background({0, 0, 255, 255});
    mb.define_shape(square(1, 200, {255, 0, 0, 255}));
    swfbuild::TagStream inner;
    inner.place(at(1, 1, 100, 0)).show_frame().end();
    mb.define_sprite(2, inner);
    swfbuild::TagStream outer;
    outer.place(at(1, 2, 0, 300)).place(at(2, 1, 7, 0)).show_frame().end();
    mb.define_sprite(3, outer);
    mb.place(at(1, 1, 0, 0)).place(at(2, 2, 200, 0)).place(at(3, 3, 1000, 2000)).show_frame();
    TimelinePlayer player(mb);
    player.tick();

    RecordingRenderer renderer;
    draw(player, renderer);
    EXPECT_EQ(listing(renderer.frame), "shape1@(0,0) shape1@(300,0) shape1@(1100,2300) shape1@(1007,2000)");
    EXPECT_EQ(renderer.background, (swf::Color{0, 0, 255, 255}));
    // One definition, registered once across frames.
    draw(player, renderer);
    // Two frames draw the shape eight times in all, yet it may be registered only once.
    EXPECT_EQ(renderer.registered, 1);
}

TEST(RenderDisplay, ClipDepthMasksAndBlendGroups) {
    struct Case {
        const char* name;
        std::vector<swfbuild::Place> places;
        const char* expected;
    };
    // clip is the last depth the mask covers. With a mask at depth 1 and clip 3, the children at 2
    // and 3 are masked and the one at 4 is drawn after the mask has been popped.
    auto masked = [](std::uint16_t depth, std::uint16_t id, std::uint16_t clip) {
        auto p = at(depth, id, 0, 0);
        p.clip_depth = clip;
        return p;
    };
    auto blended = [](std::uint16_t depth, std::uint16_t id, std::uint8_t mode) {
        auto p = at(depth, id, 0, 0);
        p.version = 3;
        p.blend_mode = mode;
        return p;
    };
    // A mask shape is listed twice: between push and activate, where it makes the mask, and
    // between deactivate and pop, where it takes it away again. Masks still open at the end of the
    // children are closed innermost first, so the nested case pops shape2 before shape1.
    const Case cases[] = {
        {"one mask over two",
         {masked(1, 1, 3), at(2, 2, 0, 0), at(3, 2, 0, 0), at(4, 1, 0, 0)},
         "push shape1@(0,0) activate shape2@(0,0) shape2@(0,0) deactivate shape1@(0,0) pop shape1@(0,0)"},
        {"a mask left open at the end",
         {masked(1, 1, 9), at(2, 2, 0, 0)},
         "push shape1@(0,0) activate shape2@(0,0) deactivate shape1@(0,0) pop"},
        // Only the outer mask of a nest is drawn.
        {"nested masks",
         {masked(1, 1, 4), masked(2, 2, 3), at(3, 1, 0, 0)},
         "push shape1@(0,0) activate push shape2@(0,0) activate shape1@(0,0) deactivate shape2@(0,0) pop deactivate "
         "shape1@(0,0) pop"},
        {"a multiply child", {at(1, 1, 0, 0), blended(2, 2, 3)}, "shape1@(0,0) blend2[shape2@(0,0)]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swfbuild::MovieBuilder mb(8);
        mb.define_shape(square(1, 200, {255, 0, 0, 255}));
        mb.define_shape(square(2, 100, {0, 255, 0, 255}));
        for (const auto& p : c.places) mb.place(p);
        mb.show_frame();
        TimelinePlayer player(mb);
        player.tick();
        RecordingRenderer renderer;
        draw(player, renderer);
        EXPECT_EQ(listing(renderer.frame), c.expected);
    }
}

// The shader blend mode blends the object's group with its shader; without
// one the group blends as Normal.
TEST(RenderDisplay, TheShaderModeBlendsWithTheObjectsShader) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1, 200, {255, 0, 0, 255}));
    mb.define_shape(square(2, 100, {0, 255, 0, 255}));
    mb.place(at(1, 1, 0, 0)).place(at(2, 2, 0, 0)).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    // The shader is empty because it is never run here; the test only compares pointers.
    const auto shader = std::make_shared<pennon_pixel_bender::ParsedShader>(pennon_pixel_bender::PixelBenderShader{});
    for (const bool with_shader : {true, false}) {
        SCOPED_TRACE(with_shader);
        player.run([&](pennon_core::UpdateContext&) {
            // Index 1 is the second child in drawing order, the square at depth 2.
            const auto child = pennon_display::container_of(player.root())->render_list_ref()[1];
            child.base_mut().blend_mode = 14;
            // The second round must write the null: the same player is used for both, so the
            // shader of the first round would otherwise stay on the object.
            child.base_mut().rare_mut().blend_shader = with_shader ? shader : nullptr;
        });
        RecordingRenderer renderer;
        draw(player, renderer);
        EXPECT_EQ(listing(renderer.frame), "shape1@(0,0) blend0[shape2@(0,0)]");
        // Checked with ASSERT because the next line indexes the second command, which would be out
        // of range in a shorter list.
        ASSERT_EQ(renderer.frame.commands().size(), 2u);
        const auto& blend = std::get<pr::cmd::Blend>(renderer.frame.commands()[1]);
        EXPECT_EQ(blend.mode.shader, with_shader ? shader : nullptr);
        EXPECT_EQ(blend.mode.builtin, pr::BlendMode::Normal);
    }
    // The renderer, and the frame in it, ends with each round, and the last round cleared the
    // object's pointer. Only the local variable may still own the shader; a higher count means
    // something else kept it.
    EXPECT_EQ(shader.use_count(), 1) << "the object and the frame let go of it";
}

// A Layer clip at half alpha whose Erase child cuts through it draws its
// children at full alpha and applies its alpha once over its grown bounds.
TEST(RenderDisplay, GroupAlphaOnlyWithAnAlphaOrEraseChild) {
    // Erase, then Normal.
    for (std::uint8_t child_mode : {12, 1}) {
        SCOPED_TRACE(int{child_mode});
        swfbuild::MovieBuilder mb(8);
        mb.define_shape(square(1, 200, {255, 0, 0, 255}));
        mb.define_shape(square(2, 100, {0, 255, 0, 255}));
        swfbuild::TagStream clip;
        auto child = at(2, 2, 0, 0);
        child.version = 3;
        // The two modes run through otherwise equal movies, so a difference in the listing comes
        // from the child's mode alone.
        child.blend_mode = child_mode;
        clip.place(at(1, 1, 0, 0)).place(child).show_frame().end();
        mb.define_sprite(3, clip);
        auto p = at(1, 3, 0, 0);
        p.version = 3;
        p.blend_mode = 2;
        swfbuild::CxForm half;
        // Entry 3 is the alpha multiplier, where 256 stands for 1.0, so 128 is half.
        half.mul[3] = 128;
        p.cxform = half;
        mb.place(p).show_frame();
        TimelinePlayer player(mb);
        player.tick();
        RecordingRenderer renderer;
        draw(player, renderer);
        // Reads the alpha of the first shape inside the leading group. It stays empty when the
        // frame does not start with a group, so the comparison below fails instead of reading a
        // wrong command.
        std::string alpha;
        if (!renderer.frame.commands().empty())
            if (const auto* b = std::get_if<pr::cmd::Blend>(&renderer.frame.commands()[0]))
                alpha = std::to_string(
                    static_cast<const pr::cmd::RenderShape&>(std::get<pr::cmd::RenderShape>(b->commands->commands()[0]))
                        .transform.color_transform.a_multiply.get());
        // The children keep 256 and the closing rectangle applies the 128. Its bounds are the
        // 200-twip square grown by 40 on each side: from -40, with a width of 280 twips, or 14
        // pixels, which is the scale listed.
        if (child_mode == 12) {
            EXPECT_EQ(listing(renderer.frame),
                      "blend1[shape1@(0,0) blend11[shape2@(0,0)] blend10[rect128@(-40,-40)x14.000000]]");
            EXPECT_EQ(alpha, "256");
        } else {
            // Without such a child the half alpha is handed down to the shapes, and no closing
            // rectangle is needed.
            EXPECT_EQ(listing(renderer.frame), "blend1[shape1@(0,0) shape2@(0,0)]");
            EXPECT_EQ(alpha, "128");
        }
    }
}

TEST(RenderDisplay, TheCpuRendererDrawsARedSquareOverTheBackground) {
    // One pixel is 20 twips, so the square of 400 twips at (200, 200) covers whole pixels only. No
    // edge pixel is partly covered, which allows exact colours to be compared.
    constexpr std::uint32_t W = 40, H = 40;
    swfbuild::MovieBuilder mb(8);
    mb.stage(W, H);
    mb.background({0, 0, 255, 255});
    // 20 pixels square from pixel (10, 10).
    mb.define_shape(square(1, 400, {255, 0, 0, 255}));
    mb.place(at(1, 1, 200, 200)).show_frame();
    TimelinePlayer player(mb);
    player.tick();

    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    backend->set_viewport_dimensions({W, H, 1.0});
    draw(player, *backend);
    // The backend draws on a thread of its own. Without this wait the copy below could read a
    // frame that is not finished.
    backend->wait();
    std::vector<std::uint32_t> pixels;
    {
        // The lock is held just for the copy, and the checks then run on the local pixels.
        std::lock_guard guard(backend->framebuffer()->lock);
        pixels = backend->framebuffer()->pixels;
    }
    ASSERT_EQ(pixels.size(), W * H);
    const std::uint32_t red = 0xff0000ffu, blue = 0xffff0000u;  // r, g, b, a from the low byte
    int wrong = 0;
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            // The range is half open: pixels 10 to 29 are red, 20 in each direction, and pixel 30
            // is background again.
            const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
            // wrong is raised only for a pixel that differs, and only the first five are reported,
            // so a wholly wrong picture does not flood the output.
            if (pixels[y * W + x] != (inside ? red : blue) && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << std::hex << pixels[y * W + x];
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

}  // namespace render_display_test
